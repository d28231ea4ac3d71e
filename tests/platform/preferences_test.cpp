/*
 * Runs the SQLite-backed preference store against real files in temporary folders, closing and
 * reopening it to see what was truly kept. The first test covers ordinary reads and writes; the
 * others start from a path that cannot be opened, a damaged file and a table with unexpected
 * columns. In the last two the store must recover by itself: it opens, says so in the log and
 * takes new writes that survive the next opening.
 */
#include "platform/sqlite_preferences.h"

#include "engine/log.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace wf {
namespace {

using test::TempDir;

TEST(SqlitePreferences, KeepsTextsAndIntegersAcrossAReopen) {
    TempDir dir;
    // The folder "data" does not exist yet; opening the store has to create it.
    const auto file = dir / "data/prefs.sqlite";
    {
        SqlitePreferences prefs(file);
        ASSERT_TRUE(prefs.isOpen());
        EXPECT_FALSE(prefs.hasKey("Covers"));
        EXPECT_TRUE(prefs.setString("Covers", "7"));
        EXPECT_TRUE(prefs.setInt("displayRows", 2));
        // An empty text is a value: after the reopen the key must exist and read as "", unlike the
        // deleted one.
        EXPECT_TRUE(prefs.setString("email", ""));
        EXPECT_TRUE(prefs.setString("Level 1 Book 1", "old"));
        // The second write to a key replaces the first. The text goes beyond ASCII to show that
        // UTF-8 comes back unchanged.
        EXPECT_TRUE(prefs.setString("Level 1 Book 1", "v2 ☺"));
        EXPECT_TRUE(prefs.setInt("gone", 1));
        EXPECT_TRUE(prefs.deleteKey("gone"));
    }
    // The first store was closed at the end of its block, so everything read here comes from the
    // file.
    SqlitePreferences prefs(file);
    EXPECT_EQ(prefs.getString("Covers"), "7");
    EXPECT_EQ(prefs.getInt("displayRows"), 2);
    EXPECT_TRUE(prefs.hasKey("email"));
    EXPECT_EQ(prefs.getString("email"), "");
    EXPECT_EQ(prefs.getString("Level 1 Book 1"), "v2 ☺");
    EXPECT_FALSE(prefs.hasKey("gone"));
    // Keys hold one kind of value; the other kind reads as absent, so the default applies.
    EXPECT_EQ(prefs.getInt("Covers"), std::nullopt);
    EXPECT_EQ(prefs.getString("displayRows", "fallback"), "fallback");
    EXPECT_EQ(prefs.getInt("nothing", -5), -5);
    // Keys are exact, case and all.
    EXPECT_FALSE(prefs.hasKey("covers"));
}

TEST(SqlitePreferences, WritesToAStoreThatDidNotOpenFailWithTheKey) {
    TempDir dir;
    // A folder where the file should be: nothing can open it, nothing can be kept.
    std::filesystem::create_directories(dir / "prefs.sqlite");
    ScopedMemoryLog log;
    SqlitePreferences prefs(dir / "prefs.sqlite");
    ASSERT_FALSE(prefs.isOpen());
    const Result<> results[] = {prefs.setString("Covers", "7"), prefs.setInt("displayRows", 2),
                                prefs.deleteKey("email")};
    // In the same order as the results above, since the loop pairs them by index to check that
    // each error names its own key.
    const char* keys[] = {"Covers", "displayRows", "email"};
    for (std::size_t i = 0; i < std::size(results); ++i) {
        EXPECT_FALSE(results[i]) << keys[i];
        EXPECT_NE(results[i].error().find(std::string("cannot store ") + keys[i]), std::string::npos)
            << results[i].error();
    }
}

TEST(SqlitePreferences, DamagedFileIsMovedAsideAndAFreshStoreStarts) {
    TempDir dir;
    const auto file = dir / "prefs.sqlite";
    {
        SqlitePreferences prefs(file);
        // A hundred values of 200 bytes take at least 20,000 bytes, so the file runs well past
        // offset 4096, where the overwriting below begins.
        for (int i = 0; i < 100; ++i) {
            ASSERT_TRUE(prefs.setString("key " + std::to_string(i), std::string(200, 'v')));
        }
    }
    const std::string healthy = test::readFile(file);
    // Two kinds of damage: a file that is not a database at all, and a database whose pages
    // past the header were overwritten.
    std::string pagesTrashed = healthy;
    for (std::size_t i = 4096; i < pagesTrashed.size(); ++i) {
        // Only the low byte of the product is kept, so the filling varies: offset 4096 gives 0,
        // offset 4097 gives 31.
        pagesTrashed[i] = static_cast<char>(i * 31);
    }
    // Both rounds use the same path, so in the second one a ".damaged" file is already there and
    // must be replaced by the new damaged bytes.
    for (const std::string& damaged : {std::string(8192, 'x'), pagesTrashed}) {
        test::writeFile(file, damaged);
        ScopedMemoryLog log;
        {
            SqlitePreferences prefs(file);
            ASSERT_TRUE(prefs.isOpen());
            EXPECT_FALSE(prefs.hasKey("key 1"));
            EXPECT_TRUE(prefs.setInt("displayRows", 3));
        }
        EXPECT_TRUE(log->contains("was damaged")) << log->text();
        EXPECT_EQ(test::readFile(file.string() + ".damaged"), damaged);
        // A third opening, after the store above was closed: the fresh file must be healthy and
        // hold the new value.
        EXPECT_EQ(SqlitePreferences(file).getInt("displayRows"), 3);
    }
}

// Prepares a database through a connection of its own, closed before the store opens the file. It
// returns void because ASSERT_EQ needs that; a failed assertion leaves only this helper, not the
// calling test.
void runSql(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
    // The message stays null when the statements succeed, and sqlite3_free() accepts null.
    sqlite3_free(error);
    sqlite3_close(db);
}

TEST(SqlitePreferences, ATableOfAnotherShapeIsSetAsideSoWritesWorkAgain) {
    // An older shape still holds keys and values worth keeping; a foreign one holds nothing of ours.
    struct Case {
        const char* name;
        const char* schema;
        bool keepsCovers;
    };
    // The older table has the key and value columns, so its "7" can be carried over. The foreign
    // one mentions Covers too, but in a name column, so the key must read as absent.
    for (const Case& c : {Case{"older",
                               "CREATE TABLE prefs (key TEXT, value TEXT, changed INTEGER);"
                               "INSERT INTO prefs VALUES ('Covers', '7', 1)",
                               true},
                          Case{"foreign",
                               "CREATE TABLE prefs (id INTEGER PRIMARY KEY, name TEXT);"
                               "INSERT INTO prefs VALUES (1, 'Covers')",
                               false}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir / "prefs.sqlite";
        runSql(file, c.schema);
        ScopedMemoryLog log;
        {
            SqlitePreferences prefs(file);
            ASSERT_TRUE(prefs.isOpen());
            EXPECT_EQ(prefs.getString("Covers"),
                      c.keepsCovers ? std::optional<std::string>("7") : std::nullopt);
            // Writing is the real proof: these calls need the store's own table, not the one it
            // found.
            EXPECT_TRUE(prefs.setString("Level 1/Max", "2"));
            EXPECT_TRUE(prefs.setInt("displayRows", 2));
        }
        EXPECT_EQ(log->count("another shape"), 1u) << log->text();
        SqlitePreferences reopened(file);
        EXPECT_EQ(reopened.getString("Level 1/Max"), "2");
        EXPECT_EQ(reopened.getInt("displayRows"), 2);
        // The log still covers the second opening, so a count of 1 means the table was replaced
        // once and then recognised.
        EXPECT_EQ(log->count("another shape"), 1u) << "the new table must be taken as ours";
    }
}

}  // namespace
}  // namespace wf
