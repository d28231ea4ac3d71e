// A reader downloaded by the program itself, headless, from the cloud stand-in serving the sample
// library; then a second start of the program finds it installed.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../platform/temp_dir.h"
#include "../shell/program_run.h"
#include "cloud_process.h"
#include "platform/libzip_reader.h"
#include "platform/sqlite_preferences.h"

namespace wf::test {
namespace {

namespace fs = std::filesystem;

const std::string SAMPLE = WF_BINARY_DIR "/sample";
// The first reader of Level 1 in the sample library: its folder drops the ’, its URL keeps it.
const std::string READER_ID = "Level 1/Sam\xE2\x80\x99s Cat";
const std::string READER_FOLDER = "Level 1/Sams Cat";
const std::string ARCHIVE_PATH = "/Rivadiv/Level%201/Sam%e2%80%99s%20Cat.zip";
const std::vector<std::string> EXTRA_FILES = {"panel.png",
                                              "link.png",
                                              "toggleRes.png",
                                              "close.png",
                                              "assets/pages/flashcards/close.png",
                                              "assets/pages/abc/song_as_sent/U01/P28/2/close.png",
                                              "assets/pages/songs/song_as_sent/U01/P28/2/close.png",
                                              "assets/pages/goodbye/song_as_sent/U01/P28/2/close.png"};

TEST(ReaderDownloadEndToEnd, DownloadedReaderHoldsItsFilesAndIsInstalledOnTheNextStart) {
    TempDir dir;
    const fs::path requestLog = dir.path() / "requests.log";
    CloudProcess cloud(dir.path() / "cloud.out",
                       {"--settings", WF_SOURCE_DIR "/config/cloud-local.json", "--port", "0", "--bucket",
                        SAMPLE + "/bucket/Rivadiv", "--request-log", requestLog.string()});
    ASSERT_FALSE(cloud.url().empty()) << "the stand-in did not start";
    std::ofstream(dir.path() / "wrenfold.json") << settingsFor(cloud.url());
    const fs::path data = dir.path() / "data";
    const std::string common = "--headless --platform android --config " +
                               (dir.path() / "wrenfold.json").string() + " --assets " + SAMPLE +
                               "/assets --data-dir " + data.string();

    // First start: the grid, a tap on the first cover, "Yes", and the installation.
    std::ofstream(dir.path() / "download.txt")
        << "wait-log \"showMenuItems: Level 1\" 30\n"
           "wait-log \"splash: done\" 10\n"
           "dump-scene "
        << (dir.path() / "before.txt").string()
        << "\n"
           "tap Home/iconsPanel/grid/content/#0\n"
           "wait-log \"not downloaded,Will you download and unzip\" 10\n"
           "wait 2.5\n"
           "tap Home/Popup/overlay/panel/buttons/ok\n"
           // The last extra picture saved ("Saved Data to: ...goodbye...close.png"), and only then
           // the installation complete.
           "wait-log \"goodbye\" 30\n"
           "wait-log \"storing version\" 10\n"
           "wait 1\n"
           "quit\n";
    const ProgramRun first = runProgram(common + " --log " + (dir.path() / "first.log").string() +
                                            " --script " + (dir.path() / "download.txt").string(),
                                        90);
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_EQ(firstBadgeLine(readFile(dir.path() / "before.txt")).find("[inactive]"), std::string::npos);

    // The folder: the archive's entries in archive order, then the eight extras.
    LibzipReader zip;
    Result<std::unique_ptr<ZipArchive>> archive =
        zip.openFile(SAMPLE + "/bucket/Rivadiv/" + READER_ID + ".zip");
    ASSERT_TRUE(archive) << archive.error();
    std::vector<std::string> expected;
    for (const ZipEntry& entry : (*archive)->entries())
        expected.push_back(entry.name);
    expected.insert(expected.end(), EXTRA_FILES.begin(), EXTRA_FILES.end());
    const fs::path folder = data / READER_FOLDER;
    EXPECT_EQ(linesOf(folder / "files.txt"), expected);
    for (const ZipEntry& entry : (*archive)->entries())
        EXPECT_TRUE(entry.isDirectory ? fs::is_directory(folder / entry.name)
                                      : fs::is_regular_file(folder / entry.name))
            << entry.name;
    EXPECT_EQ(readFile(folder / "panel.png"), readFile(SAMPLE + "/assets/images/panel.png"));
    EXPECT_EQ(readFile(folder / "toggleRes.png"), readFile(SAMPLE + "/assets/images/toggleRes.png"));
    for (const std::string& extra : EXTRA_FILES)
        EXPECT_TRUE(fs::is_regular_file(folder / extra)) << extra;
    EXPECT_FALSE(fs::exists(folder / "readerArchive.zip"));

    const std::string requests = readFile(requestLog);
    EXPECT_NE(requests.find("HEAD " + ARCHIVE_PATH + " 200"), std::string::npos) << requests;
    EXPECT_NE(requests.find("GET " + ARCHIVE_PATH + " 200"), std::string::npos) << requests;
    // The version check ran through with the deployment credential and offered nothing.
    EXPECT_NE(readFile(dir.path() / "first.log").find("Get App Info returns : "), std::string::npos);
    {
        SqlitePreferences prefs(data / "preferences.sqlite");
        EXPECT_EQ(prefs.getString(READER_ID, "<absent>"), "1");
    }

    // Second start: no badge on the reader, and a tap opens it instead of asking. Then the ways
    // out of the page: the platform's back action, and the popup of a page that does not load (its
    // flashcards page is gone). After each one the left menu must take taps again.
    fs::remove(folder / "assets/pages/flashcards/index.html");
    std::ofstream(dir.path() / "again.txt") << "wait-log \"showMenuItems: Level 1\" 30\n"
                                               "wait-log \"splash: done\" 10\n"
                                               "dump-scene "
                                            << (dir.path() / "after.txt").string()
                                            << "\n"
                                               "tap Home/iconsPanel/grid/content/#0\n"
                                               "wait-log \"Launch(file://\" 10\n"
                                               "wait-log \"page finished\" 10\n"
                                               "webview-back\n"
                                               "wait 0.5\n"
                                               "tap Home/leftPanel/flashcards\n"
                                               "wait-log \"isShowing = 1\" 5\n"
                                               "tap Home/iconsPanel/grid/content/#0\n"
                                               "wait-log \"popup.show(Error loading page!\" 10\n"
                                               "wait 2.5\n"
                                               "tap Home/Popup/overlay/panel/buttons/ok\n"
                                               "wait 1\n"
                                               "tap Home/leftPanel/readers\n"
                                               "wait-log \"isShowing = 0\" 5\n"
                                               "quit\n";
    const ProgramRun second = runProgram(common + " --log " + (dir.path() / "second.log").string() +
                                             " --script " + (dir.path() / "again.txt").string(),
                                         90);
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_NE(firstBadgeLine(readFile(dir.path() / "after.txt")).find("[inactive]"), std::string::npos);
    const std::string secondLog = readFile(dir.path() / "second.log");
    EXPECT_NE(secondLog.find("Launch(file://" + (folder / "index.html").string() + ")"), std::string::npos)
        << secondLog;
    EXPECT_EQ(secondLog.find("not downloaded"), std::string::npos);
    EXPECT_NE(secondLog.find("WebView #1: closed"), std::string::npos) << secondLog;
    EXPECT_NE(
        secondLog.find("Launch(file://" + (folder / "assets/pages/flashcards/index.html").string() + ")"),
        std::string::npos)
        << secondLog;
    size_t gets = 0;
    for (const std::string& line : linesOf(requestLog))
        gets += line == "GET " + ARCHIVE_PATH + " 200";
    EXPECT_EQ(gets, 1u);
}

}  // namespace
}  // namespace wf::test
