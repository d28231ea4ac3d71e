// A child at the window, and a page that wants out: a reader page's links to the web, to the host's
// files and to a page beside the readers load nothing in the view and reach the desktop opener
// only through the app's question; a page that would send the resource e-mail sends nothing; a
// tap while the splash is up reaches nothing under it, and one after it does.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../platform/temp_dir.h"
#include "../shell/program_run.h"
#include "cloud_process.h"
#include "test_display.h"

namespace wf::test {
namespace {

namespace fs = std::filesystem;

const std::string SAMPLE = WF_BINARY_DIR "/sample";

size_t countOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The installed reader's page, found on disk: LEVEL/READER/index.html under the data folder.
fs::path installedReaderPage(const fs::path& data) {
    for (const auto& level : fs::directory_iterator(data)) {
        if (!level.is_directory())
            continue;
        for (const auto& reader : fs::directory_iterator(level.path()))
            if (fs::is_regular_file(reader.path() / "files.txt") &&
                fs::is_regular_file(reader.path() / "index.html"))
                return reader.path() / "index.html";
    }
    return {};
}

TEST(SafetyEndToEnd, PageLinksReachTheOpenerOnlyThroughTheQuestionAndTheSplashTakesEarlyTaps) {
    TempDir dir;
    TestDisplay display(dir.path());
    ASSERT_FALSE(display.name().empty()) << readFile(dir / "xvfb.out.err");
    const fs::path requests = dir / "requests.log";
    CloudProcess cloud(dir / "cloud.out",
                       {"--settings", WF_SOURCE_DIR "/config/cloud-local.json", "--port", "0", "--bucket",
                        SAMPLE + "/bucket/Rivadiv", "--request-log", requests.string()});
    ASSERT_FALSE(cloud.url().empty()) << "the stand-in did not start";
    std::ofstream(dir / "wrenfold.json") << settingsFor(cloud.url());
    const fs::path data = dir / "data";
    const std::string common = "--config " + (dir / "wrenfold.json").string() + " --assets " + SAMPLE +
                               "/assets --data-dir " + data.string();

    // Installed first, headless.
    std::ofstream(dir / "install.txt") << "wait-log \"showMenuItems: Level 1\" 30\n"
                                          "wait-log \"splash: done\" 10\n"
                                          "tap Home/iconsPanel/grid/content/#0\n"
                                          "wait-log \"not downloaded,Will you download and unzip\" 10\n"
                                          "wait 2.5\n"
                                          "tap Home/Popup/overlay/panel/buttons/ok\n"
                                          "wait-log \"storing version\" 30\n"
                                          "quit\n";
    const ProgramRun install =
        runProgram("--headless " + common + " --script " + (dir / "install.txt").string(), 90);
    ASSERT_EQ(install.status, 0) << install.output;
    const fs::path page = installedReaderPage(data);
    ASSERT_FALSE(page.empty()) << "no reader was installed";

    // The page gets what a stranger's page could hold: links out, and a page beside the readers
    // that would send the resource e-mail the moment it loaded.
    std::ofstream(data / "outside.html")
        << "<html><body><script>location.href='wrenfold://send-reader-resource?email=kid%40example.org';"
           "</script></body></html>";
    std::string reader = readFile(page);
    const std::string links = "<a id='wfWeb' href='" + cloud.url() +
                              "/outside.html'>web</a>"
                              "<a id='wfHost' href='file:///etc/hostname'>host</a>"
                              "<a id='wfBeside' href='../../outside.html'>beside</a>"
                              "<iframe src='../../outside.html'></iframe>";
    reader.insert(reader.rfind("</body>"), links);
    std::ofstream(page) << reader;

    const std::string windowed = "env DISPLAY=" + display.name() + " " WF_BINARY_DIR "/wrenfold";
    // A blind tap one second in lands on the splash.
    std::ofstream(dir / "early.txt") << "wait 1\ntap Home/leftPanel/settings\nquit\n";
    const ProgramRun early =
        runExecutable(windowed, common + " --script " + (dir / "early.txt").string(), 60);
    EXPECT_EQ(early.status, 1);
    EXPECT_NE(early.output.find("\"Home/leftPanel/settings\" is covered by \"Home/Splash/background\""),
              std::string::npos)
        << early.output;

    const std::string question = "wait-log \"popup.show(Visit Website\" 10\nwait 2.5\n";
    std::ofstream(dir / "links.txt") << "wait-log \"showMenuItems: Level 1\" 30\n"
                                        "wait-log \"splash: done\" 10\n"
                                        "tap Home/iconsPanel/grid/content/#0\n"
                                        "wait-log \" webView.OnPageFinished(\" 20\n"
                                        "wait 1\n"
                                        "webview-click #wfWeb\n"
                                     << question
                                     << "tap Home/Popup/overlay/panel/buttons/ok\n"
                                        "wait-log \"openUrl: \" 10\n"
                                        "wait 1\n"
                                        "webview-click #wfHost\n"
                                     << question
                                     << "tap Home/Popup/overlay/panel/buttons/cancel\n"
                                        "wait 1\n"
                                        "webview-click #wfBeside\n"
                                     << question
                                     << "tap Home/Popup/overlay/panel/buttons/cancel\n"
                                        "wait 1\n"
                                        "quit\n";
    const fs::path log = dir / "links.log";
    const ProgramRun run = runExecutable(
        windowed, common + " --log " + log.string() + " --script " + (dir / "links.txt").string(), 90);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string logged = readFile(log);

    // Only the reader's own page loaded; each link went to the question instead.
    EXPECT_EQ(countOf(logged, " webView.OnPageFinished("), 1u) << logged;
    EXPECT_EQ(countOf(logged, "popup.show(Visit Website"), 3u) << logged;
    EXPECT_NE(logged.find("webview navigation refused: "), std::string::npos) << "the frame" << logged;
    // The one answered "Ok" reached the opener; the two cancelled did not.
    EXPECT_EQ(countOf(logged, "[info] openUrl: "), 1u) << logged;
    EXPECT_NE(logged.find("openUrl: " + cloud.url() + "/outside.html"), std::string::npos) << logged;
    // Nothing reached the stand-in from the page: no outside page, no resource e-mail.
    const std::string served = readFile(requests);
    EXPECT_EQ(served.find("outside.html"), std::string::npos) << served;
    EXPECT_EQ(served.find("sendEmail"), std::string::npos) << served;
    EXPECT_EQ(logged.find("msgFromWebView="), std::string::npos) << logged;
}

}  // namespace
}  // namespace wf::test
