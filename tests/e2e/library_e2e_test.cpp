// The Library page in the running program: behind the grown-ups' question, a whole level
// downloaded at most two readers at a time, then every reader removed with the covers kept.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../platform/temp_dir.h"
#include "../shell/program_run.h"
#include "cloud_process.h"

namespace wf::test {
namespace {

namespace fs = std::filesystem;

const std::string SAMPLE = WF_BINARY_DIR "/sample";
// These are the folder names on disk, so the apostrophe is missing here although the popup checked
// further down shows it.
const std::vector<std::string> LEVEL_1 = {"Sams Cat", "Big Red Hen", "Can a Pig Dig", "Hop Bug Hop!"};

// The most downloads under way at once, from the log: each starts with "Extract from : " and
// ends with its "storing version" line.
int mostAtOnce(const std::string& log) {
    std::istringstream lines(log);
    // The count rises before it is compared, so a peak includes the download just begun: start,
    // start, store, start gives 1, 2, 1, 2 and a result of 2. A download that starts but logs no
    // "storing version" line stays counted to the end and would raise the result.
    int running = 0;
    int most = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("Extract from : http") != std::string::npos)
            most = std::max(most, ++running);
        else if (line.find(", storing version ") != std::string::npos)
            --running;
    }
    return most;
}

TEST(LibraryEndToEnd, DownloadAllOfALevelThenRemoveAllKeepingTheCovers) {
    TempDir dir;
    // Declared after the directory, so it is destroyed first, while the folder holding its output
    // file still exists. Its URL is known only once it runs, which is why the settings are written
    // afterwards.
    CloudProcess cloud(dir.path() / "cloud.out", {"--settings", WF_SOURCE_DIR "/config/cloud-local.json",
                                                  "--port", "0", "--bucket", SAMPLE + "/bucket/Rivadiv"});
    ASSERT_FALSE(cloud.url().empty()) << "the stand-in did not start";
    std::ofstream(dir.path() / "wrenfold.json") << settingsFor(cloud.url());
    const fs::path data = dir.path() / "data";
    // Both runs use this one data folder, so the second starts with the readers and covers that
    // the first left there.
    const std::string common = "--headless --config " + (dir.path() / "wrenfold.json").string() +
                               " --assets " + SAMPLE + "/assets --data-dir " + data.string();
    const std::string page = "Home/Settings/overlay/panel/pages/library";
    const std::string openLibrary =
        "wait-log \"showMenuItems: Level 1\" 30\n"
        "wait 4.5\n"
        "tap Home/leftPanel/settings\n"
        "wait 2.5\n"
        "tap Home/Settings/overlay/panel/tabs/library\n"
        "wait 0.5\n"
        "answer-gate Home/Settings/overlay/panel/pages/gate\n"
        "wait 0.5\n";

    // One wait for each of the four readers in LEVEL_1; quitting after fewer could end the program
    // with downloads still under way.
    std::ofstream(dir.path() / "all.txt") << openLibrary << "tap " << page
                                          << "/levels/content/level0/downloadAll\n"
                                             "wait-log \"storing version\" 30\n"
                                             "wait-log \"storing version\" 30\n"
                                             "wait-log \"storing version\" 30\n"
                                             "wait-log \"storing version\" 30\n"
                                             "wait 1\n"
                                             "quit\n";
    const fs::path firstLog = dir.path() / "all.log";
    const ProgramRun first = runProgram(
        common + " --log " + firstLog.string() + " --script " + (dir.path() / "all.txt").string(), 120);
    ASSERT_EQ(first.status, 0) << first.output;
    const std::string log = readFile(firstLog);
    for (const std::string& reader : LEVEL_1)
        EXPECT_TRUE(fs::is_regular_file(data / "Level 1" / reader / "files.txt")) << reader << "\n" << log;
    EXPECT_FALSE(fs::exists(data / "Level 2"));
    // Exactly two, not at most two: downloads run strictly one after another would fail here as
    // well.
    EXPECT_EQ(mostAtOnce(log), 2) << log;
    // Taken before the removal to compare with at the end. It must not be empty, or that
    // comparison could pass with no covers at all.
    const auto covers = namesIn(data / "Covers");
    ASSERT_FALSE(covers.empty());

    // A reader that lost a file is found by the check and downloaded again; then all go.
    fs::remove(data / "Level 1/Sams Cat/panel.png");
    // The wait includes the opening bracket, so the page is dumped only after a label with its
    // size was logged. The damaged reader is installed again before the removal is tapped, and the
    // text waited for stops at "Sam", ahead of the apostrophe.
    std::ofstream(dir.path() / "remove.txt")
        << openLibrary << "wait-log \"Library: Download all 4 readers (\" 10\ndump-scene "
        << (dir.path() / "page.txt").string() << "\ntap " << page
        << "/check\n"
           "wait 2.5\n"
           "tap Home/Popup/overlay/panel/buttons/ok\n"
           "wait-log \"Installed Level 1/Sam\" 30\n"
           "wait 2.5\n"
           "tap "
        << page
        << "/removeAll\n"
           "wait 2.5\n"
           "tap Home/Popup/overlay/panel/buttons/ok\n"
           "wait-log \"Library: every reader removed\" 30\n"
           "quit\n";
    const fs::path secondLog = dir.path() / "remove.log";
    const ProgramRun second = runProgram(
        common + " --log " + secondLog.string() + " --script " + (dir.path() / "remove.txt").string(), 120);
    ASSERT_EQ(second.status, 0) << second.output << readFile(secondLog);
    // Level 1 is whole; the others offer all their readers, with the sizes the size queries gave.
    const std::string shown = readFile(dir.path() / "page.txt");
    // The dump precedes the check, when panel.png is already gone, so this count still includes
    // the damaged reader; the missing file shows up only in the check's popup below.
    EXPECT_NE(shown.find("Level 1: 4 of 4 readers installed"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Download all 4 readers (0.2 MB)"), std::string::npos) << shown;
    const std::string removing = readFile(secondLog);
    // The log holds a backslash and an n here, not a line break. The three escaped bytes are the
    // curly apostrophe in UTF-8.
    EXPECT_NE(
        removing.find("popup.show(Check readers,1 reader is missing files:\\nLevel 1/Sam\xE2\x80\x99s Cat"),
        std::string::npos)
        << removing;
    EXPECT_NE(removing.find("popup.show(Remove all readers,Do you wish to remove all 4 readers"),
              std::string::npos);
    for (const std::string& reader : LEVEL_1) {
        SCOPED_TRACE(reader);
        // With the error code, a reader folder that no longer exists gives an empty loop instead
        // of an exception, so a removed folder passes, and so does one left with only empty
        // subfolders.
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(data / "Level 1" / reader, ec))
            EXPECT_FALSE(entry.is_regular_file()) << entry.path();
    }
    // Compares names only: no cover may be lost or added, but changed contents would not be
    // noticed.
    EXPECT_EQ(namesIn(data / "Covers"), covers);
}

}  // namespace
}  // namespace wf::test
