#include "platform/sqlite_preferences.h"

#include "engine/log.h"

#include <sqlite3.h>

#include <algorithm>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace wf {

namespace {

// A prepared statement freed on every path out.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql) { m_rc = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_rc == SQLITE_OK; }
    sqlite3_stmt* get() const { return m_stmt; }
    void bind(int index, const std::string& text) {
        sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, std::int64_t value) { sqlite3_bind_int64(m_stmt, index, value); }

  private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc = SQLITE_ERROR;
};

bool isDamage(int rc) {
    const int primary = rc & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

}  // namespace

SqlitePreferences::SqlitePreferences(std::filesystem::path file) : m_file(std::move(file)) {
    std::error_code ec;
    if (m_file.has_parent_path()) {
        std::filesystem::create_directories(m_file.parent_path(), ec);
    }
    int rc = openAndPrepare();
    if (isDamage(rc)) {
        close();
        moveAside();
        rc = openAndPrepare();
    }
    if (rc != SQLITE_OK) {
        Log::error("Preferences: cannot open " + m_file.string() + ": " + sqlite3_errstr(rc));
        close();
    }
}

SqlitePreferences::~SqlitePreferences() {
    close();
}

int SqlitePreferences::openAndPrepare() {
    // Serialized: a write may run on the disk thread while the main thread reads.
    int rc = sqlite3_open_v2(m_file.c_str(), &m_db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        return rc;
    }
    // Durability, chosen on purpose: a rollback journal (SQLite's default, one file beside the
    // store while a write is under way) and synchronous FULL, so every committed write is synced
    // to disk before the call returns and a crash or power cut at any moment leaves either the
    // old value or the new one. Writes are few (one per installed reader), so the syncs cost
    // nothing that matters.
    rc = sqlite3_exec(m_db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        return rc;
    }
    // Reading the schema is what makes SQLite notice a file that is not a database.
    rc = prepareTable();
    if (rc != SQLITE_OK) {
        return rc;
    }
    rc = sqlite3_exec(m_db, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        return rc;
    }
    // The check finds damage inside the pages, which would otherwise surface on some later read.
    Statement check(m_db, "PRAGMA quick_check");
    if (!check.ok()) {
        return sqlite3_errcode(m_db);
    }
    rc = sqlite3_step(check.get());
    if (rc == SQLITE_ROW) {
        const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        return verdict != nullptr && std::string_view(verdict) == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int SqlitePreferences::prepareTable() {
    // The columns of an existing table, with the position each has in the primary key.
    std::vector<std::pair<std::string, int>> columns;
    {
        Statement info(m_db, "PRAGMA table_info(prefs)");
        if (!info.ok()) {
            return sqlite3_errcode(m_db);
        }
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1));
            columns.emplace_back(name != nullptr ? name : "", sqlite3_column_int(info.get(), 5));
        }
        if (rc != SQLITE_DONE) {
            return rc;
        }
    }
    const char* create = "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value)";
    if (columns.empty()) {
        return sqlite3_exec(m_db, create, nullptr, nullptr, nullptr);
    }
    const std::vector<std::pair<std::string, int>> expected{{"key", 1}, {"value", 0}};
    if (columns == expected) {
        return SQLITE_OK;
    }

    // A table of another shape (an older build's, or another program's file) would make every
    // write fail. It is kept under another name, and what it holds under "key" and "value" is
    // carried over, so nothing stored is lost and the store works again.
    const auto has = [&columns](std::string_view name) {
        return std::ranges::any_of(columns, [name](const auto& c) { return c.first == name; });
    };
    const bool carried = has("key") && has("value");
    std::string kept = "prefs_previous";
    for (int n = 2; tableExists(kept); ++n) {
        kept = "prefs_previous_" + std::to_string(n);
    }
    std::string migrate = "BEGIN; ALTER TABLE prefs RENAME TO " + kept + "; " + create + ";";
    if (carried) {
        migrate += " INSERT OR REPLACE INTO prefs (key, value) SELECT key, value FROM " + kept +
                   " WHERE key IS NOT NULL;";
    }
    migrate += " COMMIT;";
    const int rc = sqlite3_exec(m_db, migrate.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return rc;
    }
    std::string shape;
    for (const auto& [name, pk] : columns) {
        shape += (shape.empty() ? "" : ", ") + name;
    }
    Log::warning("Preferences: the table in " + m_file.string() + " had another shape (" + shape +
                 "); kept it as " + kept + " and started a new one" +
                 (carried ? ", carrying its keys and values over" : ""));
    return SQLITE_OK;
}

bool SqlitePreferences::tableExists(const std::string& name) const {
    Statement query(m_db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    if (!query.ok()) {
        return false;
    }
    query.bind(1, name);
    return sqlite3_step(query.get()) == SQLITE_ROW;
}

void SqlitePreferences::close() {
    if (m_db != nullptr) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void SqlitePreferences::moveAside() {
    std::filesystem::path aside = m_file;
    aside += ".damaged";
    std::error_code ec;
    std::filesystem::rename(m_file, aside, ec);
    if (ec) {
        std::filesystem::remove(m_file, ec);
    }
    // A journal left beside the damaged file belongs to it, not to the fresh store.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        std::filesystem::path extra = m_file;
        extra += suffix;
        std::filesystem::remove(extra, ec);
    }
    Log::error("Preferences: " + m_file.string() + " was damaged; moved it to " + aside.string() +
               " and started an empty store");
}

bool SqlitePreferences::hasKey(const std::string& key) const {
    if (m_db == nullptr) {
        return false;
    }
    Statement query(m_db, "SELECT 1 FROM prefs WHERE key = ?1");
    if (!query.ok()) {
        return false;
    }
    query.bind(1, key);
    return sqlite3_step(query.get()) == SQLITE_ROW;
}

std::optional<std::string> SqlitePreferences::getString(const std::string& key) const {
    if (m_db == nullptr) {
        return std::nullopt;
    }
    Statement query(m_db, "SELECT value FROM prefs WHERE key = ?1 AND typeof(value) = 'text'");
    if (!query.ok()) {
        return std::nullopt;
    }
    query.bind(1, key);
    if (sqlite3_step(query.get()) != SQLITE_ROW) {
        return std::nullopt;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(query.get(), 0));
    const int size = sqlite3_column_bytes(query.get(), 0);
    return std::string(text != nullptr ? text : "", static_cast<std::size_t>(size));
}

std::optional<std::int64_t> SqlitePreferences::getInt(const std::string& key) const {
    if (m_db == nullptr) {
        return std::nullopt;
    }
    Statement query(m_db, "SELECT value FROM prefs WHERE key = ?1 AND typeof(value) = 'integer'");
    if (!query.ok()) {
        return std::nullopt;
    }
    query.bind(1, key);
    if (sqlite3_step(query.get()) != SQLITE_ROW) {
        return std::nullopt;
    }
    return sqlite3_column_int64(query.get(), 0);
}

namespace {

Result<> runWrite(sqlite3* db, Statement& statement, const std::string& key) {
    const int rc = sqlite3_step(statement.get());
    if (rc != SQLITE_DONE) {
        std::string error = "Preferences: cannot store " + key + ": " + sqlite3_errmsg(db);
        Log::error(error);
        return Error{std::move(error)};
    }
    return {};
}

Error notWritable(const std::string& key) {
    return Error{"Preferences: cannot store " + key + ": the store is not open"};
}

}  // namespace

Result<> SqlitePreferences::setString(const std::string& key, const std::string& value) {
    if (m_db == nullptr) {
        return notWritable(key);
    }
    Statement write(m_db, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)");
    if (!write.ok()) {
        return notWritable(key);
    }
    write.bind(1, key);
    write.bind(2, value);
    return runWrite(m_db, write, key);
}

Result<> SqlitePreferences::setInt(const std::string& key, std::int64_t value) {
    if (m_db == nullptr) {
        return notWritable(key);
    }
    Statement write(m_db, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)");
    if (!write.ok()) {
        return notWritable(key);
    }
    write.bind(1, key);
    write.bind(2, value);
    return runWrite(m_db, write, key);
}

Result<> SqlitePreferences::deleteKey(const std::string& key) {
    if (m_db == nullptr) {
        return notWritable(key);
    }
    Statement write(m_db, "DELETE FROM prefs WHERE key = ?1");
    if (!write.ok()) {
        return notWritable(key);
    }
    write.bind(1, key);
    return runWrite(m_db, write, key);
}

}  // namespace wf
