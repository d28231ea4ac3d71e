#pragma once

#include "platform/preferences.h"

#include <filesystem>

struct sqlite3;

namespace wf {

// Preferences in one SQLite file. Each write is its own committed transaction, synced before it
// returns (rollback journal, synchronous FULL). A file that SQLite reports as damaged is moved
// aside (logged as an error) and a fresh store begins; a table of another shape is renamed aside
// with its keys and values carried over (logged as a warning).
class SqlitePreferences final : public Preferences {
  public:
    explicit SqlitePreferences(std::filesystem::path file);
    ~SqlitePreferences() override;
    SqlitePreferences(const SqlitePreferences&) = delete;
    SqlitePreferences& operator=(const SqlitePreferences&) = delete;

    // False when not even a fresh store could be opened; every call then fails softly.
    bool isOpen() const { return m_db != nullptr; }

    bool hasKey(const std::string& key) const override;
    std::optional<std::string> getString(const std::string& key) const override;
    std::optional<std::int64_t> getInt(const std::string& key) const override;
    Result<> setString(const std::string& key, const std::string& value) override;
    Result<> setInt(const std::string& key, std::int64_t value) override;
    Result<> deleteKey(const std::string& key) override;

    using Preferences::getInt;
    using Preferences::getString;

  private:
    // Returns an SQLite result code; SQLITE_OK when the store is ready.
    int openAndPrepare();
    // Creates the table, or renames one of another shape aside and carries its values over.
    int prepareTable();
    bool tableExists(const std::string& name) const;
    void close();
    void moveAside();

    std::filesystem::path m_file;
    sqlite3* m_db = nullptr;
};

}  // namespace wf
