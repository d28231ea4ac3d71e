// The program's window on a display of the test's own (Xvfb, 1280 x 800): the size it opens at and
// keeps for the next start, and the single instance on a session bus of the test's own.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "../platform/temp_dir.h"
#include "../shell/program_run.h"
#include "child_process.h"
#include "cloud_process.h"
#include "platform/sqlite_preferences.h"
#include "test_display.h"

namespace wf::test {
namespace {

namespace fs = std::filesystem;

std::string windowSize(const fs::path& prefsFile) {
    SqlitePreferences prefs(prefsFile);
    return std::to_string(prefs.getInt("windowWidth", 0)) + "x" +
           std::to_string(prefs.getInt("windowHeight", 0));
}

TEST(ProgramWindow, OpensAtTheSizeItWasClosedAtFittedToTheScreen) {
    TempDir dir;
    TestDisplay display(dir.path());
    ASSERT_FALSE(display.name().empty()) << readFile(dir / "xvfb.out.err");
    const struct {
        const char* name;
        std::optional<std::pair<int, int>> saved;
        std::string flags;
        std::string opened;
    } cases[] = {
        {"first start", std::nullopt, "", "1280x720"},
        {"closed at a size that fits", std::pair{1000, 700}, "", "1000x700"},
        {"closed on a larger screen", std::pair{2560, 1600}, "", "1280x800"},
        {"closed below the minimum", std::pair{200, 100}, "", "640x360"},
        {"--size asks for another", std::pair{1000, 700}, "--size 900x500", "900x500"},
    };
    for (const auto& c : cases) {
        const fs::path data = dir / c.name;
        if (c.saved) {
            SqlitePreferences prefs(data / "preferences.sqlite");
            ASSERT_TRUE(prefs.setInt("windowWidth", c.saved->first));
            ASSERT_TRUE(prefs.setInt("windowHeight", c.saved->second));
        }
        std::ofstream(dir / "run.txt")
            << "wait 0.5\nscreenshot " << (data / "shot.png").string() << "\nquit\n";
        const ProgramRun run = runExecutable(
            "env DISPLAY=" + display.name() + " " WF_BINARY_DIR "/wrenfold",
            c.flags + " --data-dir '" + data.string() + "' --script " + (dir / "run.txt").string(), 60);
        ASSERT_EQ(run.status, 0) << c.name << "\n" << run.output;
        EXPECT_EQ(pngSize(data / "shot.png"), c.opened) << c.name;
        // What the close saved is what the next start opens at.
        EXPECT_EQ(windowSize(data / "preferences.sqlite"), c.opened) << c.name;
    }
}

// Whatever the machine lacks (a session bus, a sound card), a start to the grid in the window
// prints no warnings: what the program cannot do is an info line of its own.
TEST(ProgramWindow, StartsToTheGridWithoutWarnings) {
    TempDir dir;
    TestDisplay display(dir.path());
    ASSERT_FALSE(display.name().empty()) << readFile(dir / "xvfb.out.err");
    CloudProcess cloud(dir / "cloud.out", {"--settings", WF_SOURCE_DIR "/config/cloud-local.json", "--port",
                                           "0", "--bucket", WF_BINARY_DIR "/sample/bucket/Rivadiv"});
    ASSERT_FALSE(cloud.url().empty()) << "the stand-in did not start";
    std::ofstream(dir / "wrenfold.json") << settingsFor(cloud.url());
    // Past the splash and its jingle.
    std::ofstream(dir / "run.txt") << "wait-log \"showMenuItems: Level 1\" 30\nwait 5\nquit\n";
    const fs::path log = dir / "app.log";
    const ProgramRun run = runExecutable("env DISPLAY=" + display.name() + " " WF_BINARY_DIR "/wrenfold",
                                         "--config " + (dir / "wrenfold.json").string() + " --data-dir " +
                                             (dir / "data").string() + " --log " + log.string() +
                                             " --script " + (dir / "run.txt").string(),
                                         90);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string logged = readFile(log);
    EXPECT_NE(logged.find("Window: "), std::string::npos) << logged;
    EXPECT_EQ(logged.find("[warning]"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("[error]"), std::string::npos) << logged;
    // GLib's warnings and the sound library's device errors go straight to the terminal.
    for (const char* noise : {"WARNING", "CRITICAL", "ALSA lib", "(EE)"})
        EXPECT_EQ(run.output.find(noise), std::string::npos) << noise << " in\n" << run.output;
}

TEST(ProgramWindow, ASecondStartBringsTheFirstWindowForwardButScriptedRunsRunOnTheirOwn) {
    TempDir dir;
    TestDisplay display(dir.path());
    ASSERT_FALSE(display.name().empty()) << readFile(dir / "xvfb.out.err");
    ChildProcess bus(dir / "bus.out", {"dbus-daemon", "--session", "--nofork", "--print-address=1"});
    const std::string address = bus.firstLine();
    ASSERT_FALSE(address.empty()) << readFile(dir / "bus.out.err");
    // No --data-dir, as a start from the launcher: the data folder comes from XDG_DATA_HOME.
    const std::string env = "DISPLAY=" + display.name() + " DBUS_SESSION_BUS_ADDRESS=" + address +
                            " XDG_DATA_HOME=" + (dir / "xdg").string();

    const fs::path firstLog = dir / "first.log";
    ChildProcess first(
        dir / "first.out",
        {"env", "DISPLAY=" + display.name(), "DBUS_SESSION_BUS_ADDRESS=" + address,
         "XDG_DATA_HOME=" + (dir / "xdg").string(), WF_BINARY_DIR "/wrenfold", "--log", firstLog.string()});
    ASSERT_TRUE(waitUntil([&] { return readFile(firstLog).find("Window: ") != std::string::npos; }, 30))
        << readFile(firstLog) << readFile(dir / "first.out.err");

    const fs::path secondLog = dir / "second.log";
    const ProgramRun second =
        runExecutable("env " + env + " " WF_BINARY_DIR "/wrenfold", "--log " + secondLog.string(), 30);
    EXPECT_EQ(second.status, 0) << second.output;
    EXPECT_NE(readFile(secondLog).find("Wrenfold: already open; its window was brought to the front"),
              std::string::npos)
        << readFile(secondLog);
    EXPECT_EQ(readFile(secondLog).find("Window: "), std::string::npos) << "the second start opened a window";
    EXPECT_TRUE(waitUntil(
        [&] {
            return readFile(firstLog).find("Window: brought to the front for a second start") !=
                   std::string::npos;
        },
        10))
        << readFile(firstLog);

    // A launcher action names a screen: the running window shows it.
    const ProgramRun action = runExecutable("env " + env + " " WF_BINARY_DIR "/wrenfold",
                                            "--scene lessons --log " + (dir / "action.log").string(), 30);
    EXPECT_EQ(action.status, 0) << action.output;
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::string logged = readFile(firstLog);
            const size_t asked = logged.find("Window: another start asks for the screen lessons");
            return asked != std::string::npos && logged.find("Scene: lessons", asked) != std::string::npos;
        },
        10))
        << readFile(firstLog);

    // An automation run on the same bus and data folder keeps to itself.
    std::ofstream(dir / "run.txt") << "wait 0.2\nscreenshot " << (dir / "shot.png").string() << "\nquit\n";
    const fs::path scriptedLog = dir / "scripted.log";
    const ProgramRun scripted =
        runExecutable("env " + env + " " WF_BINARY_DIR "/wrenfold",
                      "--log " + scriptedLog.string() + " --script " + (dir / "run.txt").string(), 60);
    EXPECT_EQ(scripted.status, 0) << scripted.output;
    EXPECT_TRUE(fs::is_regular_file(dir / "shot.png"));
    EXPECT_EQ(readFile(scriptedLog).find("already open"), std::string::npos) << readFile(scriptedLog);
}

}  // namespace
}  // namespace wf::test

namespace wf::test {
namespace {

// A start does not pay for the web engine: the program links none of it and loads its module when
// the first page opens, which then shows as it did with the engine linked.
TEST(ProgramWindow, LoadsTheWebEngineWhenTheFirstPageOpens) {
    const ProgramRun linked = runExecutable("readelf", "--dynamic " WF_BINARY_DIR "/wrenfold", 30);
    ASSERT_EQ(linked.status, 0) << linked.output;
    ASSERT_NE(linked.output.find("[libgtk-4.so"), std::string::npos) << linked.output;
    for (const char* engine : {"[libwebkitgtk", "[libjavascriptcoregtk"})
        EXPECT_EQ(linked.output.find(engine), std::string::npos) << engine << " in\n" << linked.output;

    TempDir dir;
    TestDisplay display(dir.path());
    ASSERT_FALSE(display.name().empty()) << readFile(dir / "xvfb.out.err");
    const std::string group = "TextMenu/list/content/#1/#1";
    std::ofstream(dir / "run.txt")
        << "wait-log \"showSiblingsOf(Wrenfold > Level 1)\" 10\nwait 1\ntap " << group
        << "/visual/button\nwait-log \"showSiblingsOf(Wrenfold > Level 1 > Readers 1-9)\" "
           "10\nwait 1.5\ntap "
        << group << "/#1/visual/button\nwait-log \"webview page finished: \" 30\nquit\n";
    const fs::path log = dir / "app.log";
    const ProgramRun run = runExecutable("env DISPLAY=" + display.name() + " " WF_BINARY_DIR "/wrenfold",
                                         "--scene menu --data-dir " + (dir / "data").string() + " --log " +
                                             log.string() + " --script " + (dir / "run.txt").string(),
                                         90);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string logged = readFile(log);
    const size_t shown = logged.find("showSiblingsOf(Wrenfold > Level 1)");
    const size_t loaded = logged.find("Web view: loaded ");
    const size_t finished = logged.find("webview page finished: file://");
    ASSERT_NE(shown, std::string::npos) << logged;
    EXPECT_GT(loaded, shown) << logged;
    EXPECT_NE(finished, std::string::npos) << logged;
    EXPECT_GT(finished, loaded) << logged;
}

}  // namespace
}  // namespace wf::test
