// The text-menu screen in the headless program: into a group, a book opened and closed by its
// close message, the flashcards opened and closed by the platform's back action, and back to the
// root level; and on a phone platform the page handed to the native view.

#include <gtest/gtest.h>

#include <string>

#include "../platform/temp_dir.h"
#include "../shell/program_run.h"

namespace wf::test {
namespace {

namespace fs = std::filesystem;

const std::string ASSETS = WF_BINARY_DIR "/sample/assets";
const std::string LEVEL1 = "TextMenu/list/content/#1";  // after the template: the root's entries
const std::string GROUP1 = LEVEL1 + "/#1";              // after Level 1's visual part

// Where `needle` first occurs at or after `from`, or npos; a failure names the missing text.
size_t expectAfter(const std::string& text, const std::string& needle, size_t from) {
    const size_t at = from == std::string::npos ? from : text.find(needle, from);
    EXPECT_NE(at, std::string::npos) << "\"" << needle << "\" missing (in order) from:\n" << text;
    return at;
}

TEST(TextMenuEndToEnd, IntoAGroupOpenAndCloseABookAndBackToTheRoot) {
    TempDir dir;
    const fs::path shots = dir.path() / "shots";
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

    const std::string& log = run.output;
    size_t at = expectAfter(log, "Launch(file://" + ASSETS + "/RovazovOdodud/index.html)", 0);
    // Content debugging is on for the making of this view only, so no later view gets it.
    at = expectAfter(log, "WebView: contents debugging on", at);
    at = expectAfter(log, "WebView #1: create", at);
    at = expectAfter(log, "WebView: contents debugging off", at);
    at = expectAfter(log, "allow file access from file URLs on", at);
    // The close script after the load, then the page's close message hides the view.
    at = expectAfter(log, "evaluate script", at);
    at = expectAfter(log, "message close-web-view", at);
    at = expectAfter(log, "hide", at);
    at = expectAfter(log, "Launch(file://" + ASSETS + "/RovazovOdodud/assets/pages/flashcards/index.html)",
                     at);
    at = expectAfter(log, "evaluate script", at);
    at = expectAfter(log, "*****webView.onShouldClose!!!", at);
    expectAfter(log, "automation: quit", at);

    const std::string group = readFile(dir.path() / "group.txt");
    EXPECT_NE(group.find("text=\"Wrenfold > Level 1 > Readers 1-9\""), std::string::npos) << group;
    EXPECT_NE(group.find("text=\"Sam’s Cat\""), std::string::npos);
    EXPECT_NE(group.find("text=\"Readers 19-26\""), std::string::npos);  // a tab
    const std::string root = readFile(dir.path() / "root.txt");
    EXPECT_NE(root.find("title #3 [active] rect=(300, 940, 1300, 140) text=\"Wrenfold\""), std::string::npos)
        << root;
    EXPECT_NE(root.find("back #1 [inactive]"), std::string::npos);
    EXPECT_NE(root.find("home #2 [active]"), std::string::npos);
    for (const char* shot : {"level1.png", "group.png", "root.png"}) {
        const std::string png = readFile(shots / shot);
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
    const ProgramRun run =
        runProgram("--headless --platform android --scene menu --assets " + ASSETS + " --data-dir " +
                   (dir.path() / "data").string() + " --script " + (dir.path() / "tour.txt").string());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string url = "file://" + ASSETS + "/RovazovOdodud/assets/pages/flashcards/index.html";
    EXPECT_NE(run.output.find("NativeViewBridge: com.tarnwell.webview.KVTWebviewFragment.startWebview(" +
                              url + ", TextMenu)"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("WebView #1: create"), std::string::npos);
}

}  // namespace
}  // namespace wf::test
