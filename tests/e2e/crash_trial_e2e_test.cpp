// Crash trials: the real program, headless against the stand-in, killed outright (SIGKILL, no
// clean-up of any kind) at chosen moments of an installation and of a removal; then a second start
// must show exactly what is on disk, with nothing half-done left and the preferences intact.

#include <gtest/gtest.h>
#include <sqlite3.h>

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
// The first reader of Level 1 in the sample library, and its folder.
const std::string READER_FOLDER = "Level 1/Sams Cat";
// `timeout` hands on a child killed by a signal as 128 + the signal.
constexpr int KILLED = 128 + 9;

struct CrashPoint {
    const char* name;
    // Crash in the first start (the installation) or in a second one (the removal).
    bool duringRemoval;
    // The log line the program dies at: the `count`-th holding this text, followed by the path
    // of `folder` in the data folder when one is given.
    std::string text;
    std::string folder;
    int count;
};

void PrintTo(const CrashPoint& point, std::ostream* out) {
    *out << point.name;
}

// What a folder must look like after any crash and a restart: no record of a change under way; and
// either installed, with every listed file there and every file there listed, or holding no files.
void expectConsistent(const fs::path& folder, bool& installed) {
    SCOPED_TRACE(folder.string());
    EXPECT_FALSE(fs::exists(folder / "installing.txt"));
    EXPECT_FALSE(fs::exists(folder / "removing.txt"));
    installed = fs::is_regular_file(folder / "files.txt");
    std::vector<std::string> listed = installed ? linesOf(folder / "files.txt") : std::vector<std::string>{};
    for (const std::string& entry : listed) {
        if (!entry.empty() && entry.back() != '/') {
            EXPECT_TRUE(fs::is_regular_file(folder / entry)) << "listed but missing: " << entry;
        }
    }
    if (!fs::exists(folder))
        return;
    for (const auto& file : fs::recursive_directory_iterator(folder)) {
        if (!file.is_regular_file())
            continue;
        const std::string rel = fs::relative(file.path(), folder).generic_string();
        if (rel != "files.txt") {
            EXPECT_NE(std::find(listed.begin(), listed.end(), rel), listed.end())
                << "named by no list: " << rel;
        }
    }
}

std::string integrityOf(const fs::path& database) {
    sqlite3* db = nullptr;
    std::string verdict = "cannot open";
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
    return verdict;
}

class CrashTrial : public ::testing::TestWithParam<CrashPoint> {
  protected:
    CrashTrial()
        : cloud(dir.path() / "cloud.out", {"--settings", WF_SOURCE_DIR "/config/cloud-local.json", "--port",
                                           "0", "--bucket", SAMPLE + "/bucket/Rivadiv"}) {
        std::ofstream(dir.path() / "wrenfold.json") << settingsFor(cloud.url());
    }

    // One start of the program with this script, crashing at `crashAt` (N:TEXT) when given.
    ProgramRun start(const std::string& name, const std::string& script, const std::string& crashAt = "") {
        std::ofstream(dir.path() / (name + ".txt")) << script;
        std::string args =
            "--headless --platform android --config " + (dir.path() / "wrenfold.json").string() +
            " --assets " + SAMPLE + "/assets --data-dir " + data().string() + " --log " +
            (dir.path() / (name + ".log")).string() + " --script " + (dir.path() / (name + ".txt")).string();
        if (!crashAt.empty())
            args += " --crash-at-log '" + crashAt + "'";
        return runProgram(args, 90);
    }
    fs::path data() const { return dir.path() / "data"; }

    // The grid, a tap on the first cover, "Yes", and the installation to its end.
    static std::string installScript() {
        return "wait-log \"showMenuItems: Level 1\" 30\n"
               "wait-log \"splash: done\" 10\n"
               "tap Home/iconsPanel/grid/content/#0\n"
               "wait-log \"not downloaded,Will you download and unzip\" 10\n"
               "wait 2.5\n"
               "tap Home/Popup/overlay/panel/buttons/ok\n"
               "wait-log \"storing version\" 30\n"
               "wait 1\n"
               "quit\n";
    }
    // Delete mode, a tap on the installed first cover, "Ok", and the removal to its end.
    static std::string removeScript() {
        return "wait-log \"showMenuItems: Level 1\" 30\n"
               "wait-log \"splash: done\" 10\n"
               "tap Home/leftPanel/delete\n"
               "wait 1\n"
               "tap Home/iconsPanel/grid/content/#0\n"
               "wait-log \"Do you wish to uninstall\" 10\n"
               "wait 2.5\n"
               "tap Home/Popup/overlay/panel/buttons/ok\n"
               "wait 5\n"
               "quit\n";
    }

    TempDir dir;
    CloudProcess cloud;
};

TEST_P(CrashTrial, TheNextStartShowsWhatIsOnDiskAndLeavesNothingHalfDone) {
    const CrashPoint& point = GetParam();
    ASSERT_FALSE(cloud.url().empty()) << "the stand-in did not start";
    const std::string crashAt =
        std::to_string(point.count) + ":" + point.text +
        (point.folder.empty() ? std::string() : (data() / point.folder).string() + "/");
    if (point.duringRemoval) {
        const ProgramRun installed = start("install", installScript());
        ASSERT_EQ(installed.status, 0) << installed.output;
        ASSERT_TRUE(fs::is_regular_file(data() / READER_FOLDER / "files.txt"));
    }
    const ProgramRun crashed =
        start("crash", point.duringRemoval ? removeScript() : installScript(), crashAt);
    ASSERT_EQ(crashed.status, KILLED) << "the program did not reach " << crashAt << "\n" << crashed.output;

    const std::string dumpFile = (dir.path() / "after.txt").string();
    const ProgramRun again =
        start("again", "wait-log \"showMenuItems: Level 1\" 30\nwait 3\ndump-scene " + dumpFile + "\nquit\n");
    ASSERT_EQ(again.status, 0) << again.output;

    bool readerInstalled = false;
    expectConsistent(data() / READER_FOLDER, readerInstalled);
    bool coversInstalled = false;
    expectConsistent(data() / "Covers", coversInstalled);
    EXPECT_TRUE(coversInstalled) << "the second start unpacks the covers again when they were cut short";
    // Every point lies before the installation completes or inside the removal.
    EXPECT_FALSE(readerInstalled);
    // The badge says what the disk says: shown (active) exactly when the reader is not installed.
    const std::string badge = firstBadgeLine(readFile(dumpFile));
    ASSERT_FALSE(badge.empty());
    EXPECT_EQ(badge.find("[inactive]") == std::string::npos, !readerInstalled) << badge;
    EXPECT_EQ(integrityOf(data() / "preferences.sqlite"), "ok");
}

INSTANTIATE_TEST_SUITE_P(
    Points, CrashTrial,
    ::testing::Values(
        // The built-in covers half unpacked on the very first start.
        CrashPoint{"CoversUnpacking", false, "unzipped to ", "Covers", 2},
        // The reader's archive downloaded, its first entry written; then half-way through.
        CrashPoint{"FirstEntry", false, "unzipped to ", READER_FOLDER, 1},
        CrashPoint{"HalfUnpacked", false, "unzipped to ", READER_FOLDER, 16},
        // The list written, the extra pictures being copied; all copied, the version not stored.
        CrashPoint{"FirstExtraPicture", false, "Saved Data to: ", "", 1},
        CrashPoint{"LastExtraPicture", false, "Saved Data to: ", "", 8},
        CrashPoint{"StoringTheVersion", false, "storing version", "", 1},
        // The removal's first file, and half-way through.
        CrashPoint{"RemovalFirstFile", true, "Deleting ", READER_FOLDER, 1},
        CrashPoint{"RemovalHalfWay", true, "Deleting ", READER_FOLDER, 12}),
    [](const ::testing::TestParamInfo<CrashPoint>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wf::test
