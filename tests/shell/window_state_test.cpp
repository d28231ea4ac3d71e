/*
 * Checks how a window's saved state outlives a restart and is fitted to the screen. Saving and
 * loading go through a preferences file, where a missing or senseless size loads as no state at
 * all; clampWindowState works on plain values alone.
 */
#include "shell/window/window_state.h"

#include <gtest/gtest.h>

#include "../platform/temp_dir.h"
#include "platform/sqlite_preferences.h"

namespace wf::test {
namespace {

TEST(WindowState, RoundTripsThroughThePreferencesFile) {
    TempDir dir;
    const auto file = dir / "preferences.sqlite";
    {
        // The inner scope destroys this object before the file is opened again, so the later load
        // must read from the file.
        SqlitePreferences prefs(file);
        EXPECT_EQ(loadWindowState(prefs), std::nullopt);
        ASSERT_TRUE(saveWindowState(prefs, {1000, 700, true}));
    }
    // A new start reads what the last close wrote.
    SqlitePreferences again(file);
    EXPECT_EQ(loadWindowState(again), (WindowState{1000, 700, true}));
    ASSERT_TRUE(saveWindowState(again, {1440, 900, false}));
    // Read through a third object while the second is still open, so the save must have reached
    // the file by then.
    EXPECT_EQ(loadWindowState(SqlitePreferences(file)), (WindowState{1440, 900, false}));
}

TEST(WindowState, AnIncompleteOrDamagedEntryIsNotASize) {
    TempDir dir;
    const struct {
        const char* name;
        std::int64_t width;
        std::int64_t height;
    } cases[] = {{"zero width", 0, 700}, {"negative height", 1000, -5}, {"beyond any screen", 1000, 1 << 20}};
    for (const auto& c : cases) {
        SqlitePreferences prefs(dir / (std::string(c.name) + ".sqlite"));
        ASSERT_TRUE(prefs.setInt("windowWidth", c.width));
        ASSERT_TRUE(prefs.setInt("windowHeight", c.height));
        EXPECT_EQ(loadWindowState(prefs), std::nullopt) << c.name;
    }
    // A width alone is not a size. A height stored as the string "700" does not count as a number
    // either.
    SqlitePreferences half(dir / "half.sqlite");
    ASSERT_TRUE(half.setInt("windowWidth", 1000));
    EXPECT_EQ(loadWindowState(half), std::nullopt);
    ASSERT_TRUE(half.setString("windowHeight", "700"));
    EXPECT_EQ(loadWindowState(half), std::nullopt);
}

TEST(WindowState, ClampsToTheScreenAndKeepsTheMinimum) {
    // Width and height are limited one by one: 1600 by 600 on a 1280 by 800 screen gives 1280 by
    // 600. The minimum wins over a smaller screen. A screen of 0 by 0 sets no upper limit, so 5000
    // stays and only the height is raised.
    const struct {
        const char* name;
        WindowState saved;
        ScreenSize screen;
        WindowState opened;
    } cases[] = {
        {"fits", {1000, 700, false}, {1920, 1080}, {1000, 700, false}},
        {"saved on a larger screen", {2560, 1440, true}, {1366, 768}, {1366, 768, true}},
        {"only wider than the screen", {1600, 600, false}, {1280, 800}, {1280, 600, false}},
        {"below the minimum",
         {320, 200, false},
         {1920, 1080},
         {MINIMUM_WINDOW_WIDTH, MINIMUM_WINDOW_HEIGHT, false}},
        {"screen smaller than the minimum",
         {800, 600, false},
         {480, 320},
         {MINIMUM_WINDOW_WIDTH, MINIMUM_WINDOW_HEIGHT, false}},
        {"screen not known", {5000, 100, false}, {0, 0}, {5000, MINIMUM_WINDOW_HEIGHT, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clampWindowState(c.saved, c.screen), c.opened) << c.name;
}

}  // namespace
}  // namespace wf::test
