/*
 * Runs the built program as a child process and judges it from outside, by its exit status, its
 * combined output and the files it leaves. Each test keeps its scripts and data in its own
 * temporary folder. Status 0 is a script that reached quit, 1 a script that failed while running,
 * and 2 a command line or script refused as a usage error.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "../platform/temp_dir.h"
#include "program_run.h"

namespace wf::test {
namespace {

TEST(WrenfoldProgram, HeadlessScriptTapsTheHomeScreenAndTakesAScreenshot) {
    TempDir dir;
    // No flags but the run's own: the built-in assets are found in the build tree, and the default
    // service addresses answer nothing, so start-up takes its fall-backs.
    std::ofstream(dir / "run.txt") << "wait-log \"splash: done\" 10\n"
                                      "tap Home/leftPanel/flashcards\n"
                                      "wait-log \"isShowing = 1\" 2\n"
                                      "screenshot "
                                   << (dir / "shot.png").string() << "\nquit\n";
    const ProgramRun run =
        runProgram("--headless --size 800x450 --platform android --data-dir " + (dir / "data").string() +
                   " --log " + (dir / "app.log").string() + " --script " + (dir / "run.txt").string());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(pngSize(dir / "shot.png"), "800x450");
    const std::string logged = readFile(dir / "app.log");
    EXPECT_NE(logged.find("isShowing = 1"), std::string::npos) << logged;
    EXPECT_NE(logged.find("on Android, headless"), std::string::npos) << logged;
    // The test never creates the data folder, so these files show that the program made it and
    // keeps its data there.
    EXPECT_TRUE(std::filesystem::exists(dir / "data/preferences.sqlite"));
    EXPECT_TRUE(std::filesystem::exists(dir / "data/Covers/files.txt"));
}

TEST(WrenfoldProgram, MissingPathEndsTheRunWithAnErrorStatus) {
    TempDir dir;
    std::ofstream(dir / "run.txt") << "wait 0.1\ntap Home/NoSuchButton\nquit\n";
    const ProgramRun run = runProgram("--headless --data-dir " + (dir / "data").string() + " --script " +
                                      (dir / "run.txt").string());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("automation: line 2: tap: no object at \"Home/NoSuchButton\""),
              std::string::npos)
        << run.output;
}

TEST(WrenfoldProgram, BadCommandLinesAndScriptsAreRefusedAsUsageErrors) {
    TempDir dir;
    // The first line is valid, so the error has to point at the second.
    std::ofstream(dir / "bad.txt") << "wait 1\nhop\n";
    const struct {
        std::string args;
        std::string message;
    } cases[] = {
        {"--headless --size 10by10", "--size: expected WxH"},
        {"--headless --platform windows", "--platform"},
        {"--headless --no-such-flag", "--no-such-flag"},
        {"--headless --config " + (dir / "absent.json").string(), "absent.json"},
        {"--headless --scene nope --data-dir " + (dir / "d").string(),
         "Start: no screen named \"nope\"; the screens are: home, lessons, menu"},
        {"--headless --data-dir " + (dir / "d").string() + " --script " + (dir / "bad.txt").string(),
         "line 2: unknown command \"hop\""},
    };
    // The message is checked with the status so that a case can't pass on some other usage error.
    // A run stopped by the time limit can't pass either, as timeout then exits with 124.
    for (const auto& c : cases) {
        const ProgramRun run = runProgram(c.args);
        EXPECT_EQ(run.status, 2) << c.args;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.args << "\n" << run.output;
    }
}

}  // namespace
}  // namespace wf::test
