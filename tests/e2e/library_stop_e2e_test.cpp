// The Library page's Stop and Remove all in the program's window, against the stand-in with
// slowed archives: a stopped reader is not installed and keeps its bytes for the next Download
// all, which goes on from them; a kill during Download all or Remove all leaves every reader
// installed whole or absent after the next start.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../platform/temp_dir.h"
#include "../shell/program_run.h"
#include "cloud_process.h"
#include "test_display.h"

namespace wf::test {
namespace {

namespace fs = std::filesystem;

const std::string SAMPLE = WF_BINARY_DIR "/sample";
const std::string PAGE = "Home/Settings/overlay/panel/pages/library";
// What a download that broke off keeps in the reader's folder: its bytes and their record.
const std::vector<std::string> PARTIAL = {".readerArchive.zip.wf-part", "readerArchive.zip.partial.json"};
// `timeout` hands on a child killed by a signal as 128 + the signal.
constexpr int KILLED = 128 + 9;

const std::string OPEN_LIBRARY =
    "wait-log \"showMenuItems: Level 1\" 30\n"
    "wait-log \"splash: done\" 10\n"
    "tap Home/leftPanel/settings\n"
    "wait 2.5\n"
    "tap Home/Settings/overlay/panel/tabs/library\n"
    "wait 0.5\n"
    "answer-gate Home/Settings/overlay/panel/pages/gate\n"
    "wait 1\n";

std::string tap(const std::string& below) {
    return "tap " + PAGE + "/" + below + "\n";
}

std::string times(int n, const std::string& line) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += line;
    return out;
}

// The regular files under `folder`, relative to it.
std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), folder).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

// How a reader's folder stands once a start has finished what it found: installed whole (every
// listed file there and every file there listed), holding only the kept bytes of a broken
// download, or holding nothing. Anything else fails the test.
enum class Held { Nothing, Partial, Installed };

Held heldIn(const fs::path& folder) {
    SCOPED_TRACE(folder.string());
    EXPECT_FALSE(fs::exists(folder / "installing.txt"));
    EXPECT_FALSE(fs::exists(folder / "removing.txt"));
    const std::vector<std::string> files = filesIn(folder);
    if (fs::is_regular_file(folder / "files.txt")) {
        const std::vector<std::string> listed = linesOf(folder / "files.txt");
        for (const std::string& entry : listed) {
            if (!entry.empty() && entry.back() != '/') {
                EXPECT_TRUE(fs::is_regular_file(folder / fs::u8path(entry)))
                    << "listed but missing: " << entry;
            }
        }
        for (const std::string& file : files) {
            if (file != "files.txt") {
                EXPECT_NE(std::find(listed.begin(), listed.end(), file), listed.end())
                    << "named by no list: " << file;
            }
        }
        return Held::Installed;
    }
    if (files.empty())
        return Held::Nothing;
    EXPECT_EQ(files, PARTIAL) << "not installed, yet holding more than a kept download";
    return Held::Partial;
}

// Every reader folder of the level, by its name.
std::map<std::string, Held> levelOnDisk(const fs::path& level) {
    std::map<std::string, Held> held;
    std::error_code ec;
    for (const auto& reader : fs::directory_iterator(level, ec))
        if (reader.is_directory())
            held[reader.path().filename().string()] = heldIn(reader.path());
    return held;
}

int count(const std::map<std::string, Held>& held, Held what) {
    return static_cast<int>(
        std::count_if(held.begin(), held.end(), [&](const auto& h) { return h.second == what; }));
}

// Lines of the log that hold both texts.
int linesWith(const std::string& log, const std::string& text, const std::string& also = "") {
    std::istringstream lines(log);
    int n = 0;
    for (std::string line; std::getline(lines, line);)
        n += line.find(text) != std::string::npos && line.find(also) != std::string::npos;
    return n;
}

class LibraryStopEndToEnd : public ::testing::Test {
  protected:
    // The stand-in over the sample bucket, its archive GETs slowed by `faults`.
    void startCloud(const std::vector<std::string>& faults) {
        std::vector<std::string> args = {"--settings", WF_SOURCE_DIR "/config/cloud-local.json",
                                         "--port",     "0",
                                         "--bucket",   SAMPLE + "/bucket/Rivadiv"};
        for (const std::string& fault : faults) {
            args.push_back("--fault");
            args.push_back(fault);
        }
        cloud = std::make_unique<CloudProcess>(dir.path() / "cloud.out", args);
        ASSERT_FALSE(cloud->url().empty()) << "the stand-in did not start";
        std::ofstream(dir.path() / "wrenfold.json") << settingsFor(cloud->url());
    }
    // One start in the window with this script, killed at `crashAt` (N:TEXT) when given.
    ProgramRun start(const std::string& name, const std::string& script, const std::string& crashAt = "") {
        std::ofstream(dir.path() / (name + ".txt")) << script;
        std::string args = "--config " + (dir.path() / "wrenfold.json").string() + " --assets " + SAMPLE +
                           "/assets --data-dir '" + data().string() + "' --log " +
                           (dir.path() / (name + ".log")).string() + " --script " +
                           (dir.path() / (name + ".txt")).string();
        if (!crashAt.empty())
            args += " --crash-at-log '" + crashAt + "'";
        return runExecutable("env DISPLAY=" + display.name() + " " WF_BINARY_DIR "/wrenfold", args, 150);
    }
    std::string logOf(const std::string& name) const { return readFile(dir.path() / (name + ".log")); }
    fs::path data() const { return dir.path() / "data"; }

    TempDir dir;
    TestDisplay display{dir.path()};
    std::unique_ptr<CloudProcess> cloud;
};

TEST_F(LibraryStopEndToEnd, AStoppedReaderStaysOutAndTheNextDownloadAllGoesOnFromItsBytes) {
    ASSERT_FALSE(display.name().empty()) << readFile(dir.path() / "xvfb.out.err");
    // The first two archives of Level 1 come slowly, so one can be stopped on its way; Level 2's
    // always do.
    startCloud({"/Rivadiv/Level 1/*.zip;method=GET;rate=8000;times=2",
                "/Rivadiv/Level 2/*.zip;method=GET;rate=4000"});
    const std::string extract = "wait-log \"Extract from : http\" 20\n";
    const std::string stopped = "wait-log \"Download stopped: \" 20\n";
    const std::string stored = "wait-log \"storing version\" 60\n";
    const ProgramRun run =
        start("stop", OPEN_LIBRARY + tap("levels/content/level0/downloadAll") + extract + extract +
                          "wait 1.5\n" + "screenshot " + (dir.path() / "running.png").string() + "\n" +
                          tap("running/content/download0/stop") + stopped + times(3, stored) + "wait 1.5\n" +
                          tap("levels/content/level0/downloadAll") + "wait-log \"Resuming \" 20\n" + stored +
                          "wait 1.5\n" + tap("levels/content/level1/downloadAll") + extract + extract +
                          "wait 1.5\n" + tap("levels/content/level1/stopAll") + stopped + stopped +
                          "wait 2\ndump-scene " + (dir.path() / "page.txt").string() + "\nquit\n");
    const std::string log = logOf("stop");
    ASSERT_EQ(run.status, 0) << run.output << log;

    // The stopped reader kept what had come, and the second Download all asked for the rest only.
    std::smatch kept;
    ASSERT_TRUE(
        std::regex_search(log, kept, std::regex("Download stopped: (Level 1/[^,]+), ([0-9]+) bytes kept")))
        << log;
    EXPECT_GT(std::stoll(kept[2]), 0);
    EXPECT_NE(log.find("Library: stop the download of " + kept[1].str()), std::string::npos) << log;
    EXPECT_NE(log.find(" from byte " + kept[2].str()), std::string::npos) << log;
    EXPECT_EQ(linesWith(log, "Extract from : http", "Level 1/"), 5) << log;
    const std::map<std::string, Held> one = levelOnDisk(data() / "Level 1");
    EXPECT_EQ(count(one, Held::Installed), 4) << log;

    // The level's Stop ended both of its downloads and started no other: two readers keep their
    // bytes, the rest of Level 2 holds nothing, and the level offers all four again.
    EXPECT_EQ(linesWith(log, "Extract from : http", "Level 2/"), 2) << log;
    const std::map<std::string, Held> two = levelOnDisk(data() / "Level 2");
    EXPECT_EQ(count(two, Held::Partial), 2) << log;
    EXPECT_EQ(count(two, Held::Installed), 0);
    const std::string page = readFile(dir.path() / "page.txt");
    EXPECT_NE(page.find("Level 1: 4 of 4 readers installed"), std::string::npos) << page;
    EXPECT_NE(page.find("Download all 4 readers"), std::string::npos) << page;
}

TEST_F(LibraryStopEndToEnd, AKillDuringDownloadAllOrRemoveAllLeavesEveryReaderWholeOrAbsent) {
    ASSERT_FALSE(display.name().empty()) << readFile(dir.path() / "xvfb.out.err");
    // Can a Pig Dig's first download crawls, so it is on its way when Sam's Cat completes; Level 2's
    // always do, so they run when Remove all is confirmed.
    startCloud({"/Rivadiv/Level 1/Can a Pig Dig*.zip;method=GET;rate=3000;times=1",
                "/Rivadiv/Level 2/*.zip;method=GET;rate=3000"});
    // A start that finishes what it finds, then the Library page as it shows the disk.
    const auto startAndShow = [&](const std::string& name) {
        const ProgramRun run =
            start(name, OPEN_LIBRARY + "dump-scene " + (dir.path() / (name + ".page")).string() + "\nquit\n");
        EXPECT_EQ(run.status, 0) << run.output << logOf(name);
        return readFile(dir.path() / (name + ".page"));
    };
    const auto installedShown = [](const std::map<std::string, Held>& held) {
        return "Level 1: " + std::to_string(count(held, Held::Installed)) + " of 4 readers installed";
    };
    const std::string forever = "wait-log \"no such line\" 120\n";

    const ProgramRun downloading = start(
        "download", OPEN_LIBRARY + tap("levels/content/level0/downloadAll") + forever, "1:storing version");
    ASSERT_EQ(downloading.status, KILLED) << downloading.output << logOf("download");
    const std::string afterDownload = startAndShow("after-download");
    // Killed as the first reader completed: it is undone, and the crawling one kept its bytes.
    std::map<std::string, Held> one = levelOnDisk(data() / "Level 1");
    EXPECT_EQ(count(one, Held::Installed), 0);
    EXPECT_EQ(one["Can a Pig Dig"], Held::Partial) << logOf("after-download");
    EXPECT_NE(afterDownload.find(installedShown(one)), std::string::npos) << afterDownload;

    const ProgramRun again =
        start("again", OPEN_LIBRARY + tap("levels/content/level0/downloadAll") +
                           times(4, "wait-log \"storing version\" 60\n") + "wait 1\nquit\n");
    ASSERT_EQ(again.status, 0) << again.output << logOf("again");
    EXPECT_EQ(linesWith(logOf("again"), "Resuming ", "Can%20a%20Pig"), 1) << logOf("again");
    one = levelOnDisk(data() / "Level 1");
    EXPECT_EQ(count(one, Held::Installed), 4);

    // Remove all while two readers of Level 2 download: killed half-way through Level 1's files.
    const ProgramRun removing =
        start("remove",
              OPEN_LIBRARY + tap("levels/content/level1/downloadAll") +
                  "wait-log \"Extract from : http\" 20\n" + "wait-log \"Extract from : http\" 20\nwait 1\n" +
                  tap("removeAll") + "wait 2.5\n" + "tap Home/Popup/overlay/panel/buttons/ok\n" + forever,
              "12:Deleting " + (data() / "Level 1").string() + "/");
    ASSERT_EQ(removing.status, KILLED) << removing.output << logOf("remove");
    EXPECT_EQ(linesWith(logOf("remove"), "Download stopped: Level 2/", ", 0 bytes kept"), 2)
        << logOf("remove");
    const std::string afterRemove = startAndShow("after-remove");
    one = levelOnDisk(data() / "Level 1");
    EXPECT_NE(afterRemove.find(installedShown(one)), std::string::npos) << afterRemove;
    EXPECT_EQ(count(one, Held::Partial), 0);
    EXPECT_GE(count(one, Held::Nothing), 1) << "the reader cut short in its removal is removed whole";
    // The stopped downloads of the removal left nothing to resume.
    const std::map<std::string, Held> two = levelOnDisk(data() / "Level 2");
    EXPECT_EQ(count(two, Held::Nothing), static_cast<int>(two.size()));
}

}  // namespace
}  // namespace wf::test
