// The text-menu screen in the headless program: into a group, a book opened and closed by its
// close message, the flashcards opened and closed by the platform's back action, and back to the
// root level; on a phone platform the page handed to the native view; and in the window against
// the stand-in, a lesson package download's progress strip, its Cancel and a failure's popup.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../platform/temp_dir.h"
#include "../shell/program_run.h"
#include "cloud_process.h"
#include "test_display.h"

namespace wf::test {
namespace {

namespace fs = std::filesystem;

// Each test writes a script of taps, waits and dumps, lets the program run it to the end, and then
// checks what the run left behind: its output or log, scene dumps, screenshots and the data
// directory. The first two run headless and follow a page into the program's own web view or, with
// the android platform, into the native bridge. The third opens a real window on its own X display
// and downloads from a cloud process with a bucket made for the test. Taps address entries by
// their position in the list, so the paths depend on the order of the sample menu.
const std::string ASSETS = WF_BINARY_DIR "/sample/assets";
const std::string LEVEL1 = "TextMenu/list/content/#1";  // after the template: the root's entries
// Spelled out, "TextMenu/list/content/#1/#1". It must stay below LEVEL1, because constants in one
// file are initialised in the order they are defined.
const std::string GROUP1 = LEVEL1 + "/#1";              // after Level 1's visual part

// Where `needle` first occurs at or after `from`, or npos; a failure names the missing text.
size_t expectAfter(const std::string& text, const std::string& needle, size_t from) {
    // A miss is passed on: once npos comes in, every later call of the chain fails too, so the
    // first failure is the one to read. The result is the start of the match, so searching for the
    // same text again from there finds the same place.
    const size_t at = from == std::string::npos ? from : text.find(needle, from);
    EXPECT_NE(at, std::string::npos) << "\"" << needle << "\" missing (in order) from:\n" << text;
    return at;
}

TEST(TextMenuEndToEnd, IntoAGroupOpenAndCloseABookAndBackToTheRoot) {
    TempDir dir;
    const fs::path shots = dir.path() / "shots";
    // The book is the first entry inside the group. The first tap on back leaves the group, so
    // that entry #4 of Level 1, the flashcards, can be tapped; the second goes up to the root.
    // Each page must have finished loading before it is closed, and the dumps are taken where the
    // checks below need them: inside the group and at the root.
    std::ofstream(dir.path() / "tour.txt")
        << "wait-log \"showSiblingsOf(Wrenfold > Level 1)\" 5\n"
           "wait 1\n"
           "screenshot "
        << (shots / "level1.png").string()
        << "\n"
           "tap "
        << GROUP1
        << "/visual/button\n"
           "wait-log \"showSiblingsOf(Wrenfold > Level 1 > Readers 1-9)\" 5\n"
           "wait 1.5\n"
           "dump-scene "
        << (dir.path() / "group.txt").string()
        << "\n"
           "screenshot "
        << (shots / "group.png").string()
        << "\n"
           "tap "
        << GROUP1
        << "/#1/visual/button\n"
           "wait-log \"page finished\" 5\n"
           "webview-message wrenfold://close-web-view\n"
           "wait 0.5\n"
           "tap TextMenu/header/back\n"
           "wait 1\n"
           "tap "
        << LEVEL1
        << "/#4/visual/button\n"
           "wait-log \"page finished\" 5\n"
           "webview-back\n"
           "wait 0.5\n"
           "tap TextMenu/header/back\n"
           "wait 1.5\n"
           "dump-scene "
        << (dir.path() / "root.txt").string()
        << "\n"
           "screenshot "
        << (shots / "root.png").string()
        << "\n"
           "quit\n";
    const ProgramRun run =
        runProgram("--headless --scene menu --assets " + ASSETS + " --data-dir " +
                   (dir.path() / "data").string() + " --script " + (dir.path() / "tour.txt").string());
    ASSERT_EQ(run.status, 0) << run.output;

    // Without --log, the log lines are read from the program's own output.
    const std::string& log = run.output;
    size_t at = expectAfter(log, "Launch(file://" + ASSETS + "/RovazovOdodud/index.html)", 0);
    // Content debugging is on for the making of this view only, so no later view gets it.
    at = expectAfter(log, "WebView: contents debugging on", at);
    at = expectAfter(log, "WebView #1: create", at);
    at = expectAfter(log, "WebView: contents debugging off", at);
    at = expectAfter(log, "allow file access from file URLs on", at);
    // The close script after the load, then the page's close message hides the view.
    at = expectAfter(log, "evaluate script", at);
    // The message is the one the script sends with webview-message; the view must hide after it,
    // not before.
    at = expectAfter(log, "message close-web-view", at);
    at = expectAfter(log, "hide", at);
    at = expectAfter(log, "Launch(file://" + ASSETS + "/RovazovOdodud/assets/pages/flashcards/index.html)",
                     at);
    at = expectAfter(log, "evaluate script", at);
    // The flashcards are closed by webview-back instead of a message, and this line shows that the
    // view was asked.
    at = expectAfter(log, "*****webView.onShouldClose!!!", at);
    // Found after the close, so the script went on to its end once the second page was gone.
    expectAfter(log, "automation: quit", at);

    const std::string group = readFile(dir.path() / "group.txt");
    EXPECT_NE(group.find("text=\"Wrenfold > Level 1 > Readers 1-9\""), std::string::npos) << group;
    EXPECT_NE(group.find("text=\"Sam’s Cat\""), std::string::npos);
    EXPECT_NE(group.find("text=\"Readers 19-26\""), std::string::npos);  // a tab
    const std::string root = readFile(dir.path() / "root.txt");
    // The closing quote matters: a title still at "Wrenfold > Level 1" would not match.
    EXPECT_NE(root.find("title #3 [active] rect=(300, 940, 1300, 140) text=\"Wrenfold\""), std::string::npos)
        << root;
    // At the root there is nothing to go back to, while the home button stays active.
    EXPECT_NE(root.find("back #1 [inactive]"), std::string::npos);
    EXPECT_NE(root.find("home #2 [active]"), std::string::npos);
    for (const char* shot : {"level1.png", "group.png", "root.png"}) {
        const std::string png = readFile(shots / shot);
        // The first eight bytes of every PNG file. An empty file gives an empty substring and
        // fails here as well.
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n") << shot;
    }
}

TEST(TextMenuEndToEnd, OnAPhoneTheBookGoesToTheNativeView) {
    TempDir dir;
    std::ofstream(dir.path() / "tour.txt") << "wait-log \"showSiblingsOf(Wrenfold > Level 1)\" 5\n"
                                              "wait 1\n"
                                              "tap "
                                           << LEVEL1
                                           << "/#4/visual/button\n"
                                              "wait-log \"startWebview\" 5\n"
                                              "quit\n";
    // The desktop program is told to act as on android, so no device is needed.
    const ProgramRun run =
        runProgram("--headless --platform android --scene menu --assets " + ASSETS + " --data-dir " +
                   (dir.path() / "data").string() + " --script " + (dir.path() / "tour.txt").string());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string url = "file://" + ASSETS + "/RovazovOdodud/assets/pages/flashcards/index.html";
    EXPECT_NE(run.output.find("NativeViewBridge: com.tarnwell.webview.KVTWebviewFragment.startWebview(" +
                              url + ", TextMenu)"),
              std::string::npos)
        << run.output;
    // The page must go to the native view instead of the program's own, not to both.
    EXPECT_EQ(run.output.find("WebView #1: create"), std::string::npos);
}

TEST(TextMenuEndToEnd, InTheWindowADownloadShowsItsProgressCancelsAndAFailureSaysWhy) {
    TempDir dir;
    TestDisplay display(dir.path());
    ASSERT_FALSE(display.name().empty()) << readFile(dir / "xvfb.out.err");
    // A bucket of the test's own, since it needs an archive that is slow and a name, missing.zip,
    // that is not there.
    const fs::path lessons = dir / "bucket/Rivadiv/lessons";
    fs::create_directories(lessons);
    const fs::path sample = WF_BINARY_DIR "/sample/bucket/Rivadiv/lessons";
    fs::copy_file(sample / "lesson-2.zip", lessons / "lesson-2.zip");
    // Long enough at 4 KB/s to be cancelled half-way.
    std::ofstream(lessons / "slow.zip") << readFile(sample / "lesson-1.zip") << std::string(60000, 'x');
    // At 4000 bytes a second the 60000 bytes of padding alone take 15 seconds, while the script
    // cancels about two seconds after the request.
    CloudProcess cloud(dir / "cloud.out",
                       {"--settings", WF_SOURCE_DIR "/config/cloud-local.json", "--port", "0", "--bucket",
                        (dir / "bucket/Rivadiv").string(), "--fault", "/Rivadiv/lessons/slow.zip;rate=4000"});
    ASSERT_FALSE(cloud.url().empty()) << "the stand-in did not start";
    const std::string base = cloud.url() + "/Rivadiv/lessons/";
    // Written to the script as a backslash and the letter b, eighty times, to clear the field
    // before typing. A text longer than 80 characters would leave a rest in front of the new
    // address, so the addresses must stay shorter.
    std::string clearField;
    for (int i = 0; i < 80; ++i)
        clearField += "\\b";
    // Gives the three script lines of one download: open the box, replace the address, confirm.
    // For "slow.zip" the typed address is base with slow.zip at its end.
    const auto download = [&](const std::string& file) {
        return "tap TextMenu/header/download\ntype TextMenu/loadZipUrl/box/url " + clearField + base + file +
               "\ntap TextMenu/loadZipUrl/box/ok\n";
    };
    const fs::path data = dir / "data";
    // Three downloads in turn: one cancelled, one that fails, one that completes. Each has to be
    // over before the next begins; the failure's popup is closed with Ok first, so that it does
    // not cover the download button.
    std::ofstream(dir / "tour.txt") << "wait-log \"showSiblingsOf(Wrenfold > Level 1)\" 10\nwait 1\n"
                                    << download("slow.zip") << "wait-log \"SendingWebRequest: \" 5\nwait 2\n"
                                    << "dump-scene " << (dir / "progress.txt").string() << "\nscreenshot "
                                    << (dir / "progress.png").string() << "\n"
                                    << "tap TextMenu/downloadStatus/cancel\n"
                                       "wait-log \"Webrequest cancelled: \" 10\nwait 0.5\n"
                                    << "dump-scene " << (dir / "cancelled.txt").string() << "\n"
                                    << download("missing.zip")
                                    << "wait-log \"popup.show(Download failed\" 10\nwait 1\nscreenshot "
                                    << (dir / "failure.png").string() << "\n"
                                    << "tap TextMenu/Popup/overlay/panel/buttons/ok\nwait 1\n"
                                    << download("lesson-2.zip") << "wait-log \"Files List \" 10\nwait 0.5\n"
                                    << "dump-scene " << (dir / "end.txt").string() << "\nquit\n";
    const fs::path log = dir / "app.log";
    const ProgramRun run =
        runExecutable("env DISPLAY=" + display.name() + " " WF_BINARY_DIR "/wrenfold",
                      "--scene menu --assets " + ASSETS + " --data-dir " + data.string() + " --log " +
                          log.string() + " --script " + (dir / "tour.txt").string(),
                      90);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string logged = readFile(log);

    const std::string progress = readFile(dir / "progress.txt");
    // Cuts out the strip's own line, from its name to the line break, so that an active node
    // elsewhere in the dump cannot satisfy the check.
    const size_t strip = progress.find("downloadStatus #");
    ASSERT_NE(strip, std::string::npos) << progress;
    EXPECT_NE(progress.substr(strip, progress.find('\n', strip) - strip).find(" [active]"), std::string::npos)
        << "the strip is up";
    EXPECT_NE(progress.find("text=\"Downloading slow: "), std::string::npos) << progress;
    // The text ends in a space and a percent sign, as in "Downloading slow: 13 %".
    EXPECT_NE(progress.find(" %\""), std::string::npos) << progress;
    EXPECT_EQ(readFile(dir / "cancelled.txt").find("text=\"Downloading slow"), std::string::npos);
    EXPECT_NE(logged.find("popup.show(Download failed"), std::string::npos) << logged;
    // The message must name the full address that was typed, so the reader of the popup can see
    // what was asked for.
    EXPECT_NE(logged.find("The lesson package was not found at " + base + "missing.zip"), std::string::npos)
        << logged;
    // Only the last download is kept; the cancelled one left nothing.
    EXPECT_FALSE(readFile(data / "lesson-2_files.txt").empty());
    // lesson-2.zip left lesson-2_files.txt, so a finished slow.zip would have left this name.
    EXPECT_FALSE(fs::exists(data / "slow_files.txt"));
    // slow.zip begins with the bytes of lesson-1.zip, hence the look for that lesson's folder.
    EXPECT_FALSE(fs::exists(data / "Lesson 1"));
    // The strip's text must be gone after a completed download as well, not only after a cancelled
    // one.
    EXPECT_EQ(readFile(dir / "end.txt").find("text=\"Downloading"), std::string::npos);
    for (const char* shot : {"progress.png", "failure.png"})
        EXPECT_EQ(readFile(dir / shot).substr(0, 8), "\x89PNG\r\n\x1a\n") << shot;
}

}  // namespace
}  // namespace wf::test
