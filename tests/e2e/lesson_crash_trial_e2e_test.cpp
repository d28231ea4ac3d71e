// Crash trials of a lesson package: the real program (--scene lessons, and --scene menu for the
// text menu's download), headless against the stand-in, killed outright (SIGKILL) at chosen
// moments of a download, its unpacking, its page generation, its listing and its removal; after
// the next start the package is either listed whole or nothing of it is on disk, and no file is
// left that no list names.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../platform/temp_dir.h"
#include "../shell/program_run.h"
#include "cloud_process.h"
#include "platform/sqlite_preferences.h"

namespace wf::test {
namespace {

namespace fs = std::filesystem;

const std::string SAMPLE = WF_BINARY_DIR "/sample";
// `timeout` hands on a child killed by a signal as 128 + the signal.
constexpr int KILLED = 128 + 9;

struct LessonCrashPoint {
    const char* name;
    // The way in: the lesson screen ("lessons") or the text menu ("menu").
    std::string scene;
    bool duringRemoval;
    // The program dies at the `count`-th log line holding `text`.
    std::string text;
    int count;
    // The kill lies after the package was listed (on the disk thread), so the next start shows it.
    bool listedAfter = false;
    // Set: the next start is killed too, at this "count:text" while it finishes what the first kill
    // left, and the start after it finishes the rest.
    std::string finishingKilledAt;
};

void PrintTo(const LessonCrashPoint& point, std::ostream* out) {
    *out << point.name;
}

class LessonCrashTrial : public ::testing::TestWithParam<LessonCrashPoint> {
  protected:
    LessonCrashTrial()
        : cloud(dir.path() / "cloud.out", {"--settings", WF_SOURCE_DIR "/config/cloud-local.json", "--port",
                                           "0", "--bucket", SAMPLE + "/bucket/Rivadiv"}) {
        std::ofstream(dir.path() / "wrenfold.json") << settingsFor(cloud.url());
    }

    ProgramRun start(const std::string& name, const std::string& scene, const std::string& script,
                     const std::string& crashAt = "") {
        std::ofstream(dir.path() / (name + ".txt")) << script;
        std::string args = "--headless --scene " + scene + " --config " +
                           (dir.path() / "wrenfold.json").string() + " --data-dir " + data().string() +
                           " --log " + (dir.path() / (name + ".log")).string() + " --script " +
                           (dir.path() / (name + ".txt")).string();
        if (!crashAt.empty())
            args += " --crash-at-log '" + crashAt + "'";
        return runProgram(args, 90);
    }
    fs::path data() const { return dir.path() / "data"; }

    std::string downloadScript(const std::string& scene) const {
        const std::string url = cloud.url() + "/Rivadiv/lessons/lesson-2.zip\n";
        const std::string typed = scene == "menu" ? "wait-log \"showSiblingsOf(Wrenfold > Level 1)\" 10\n"
                                                    "tap TextMenu/header/download\n"
                                                    "type TextMenu/loadZipUrl/box/url " +
                                                        url + "tap TextMenu/loadZipUrl/box/ok\n"
                                                  : "wait 0.5\n"
                                                    "tap Lessons/topBar/download\n"
                                                    "type Lessons/zipUrlPanel/panel/field " +
                                                        url + "tap Lessons/zipUrlPanel/panel/ok\n";
        return typed + "wait-log \"Files List \" 10\nwait 1\nquit\n";
    }
    static std::string removeScript() {
        return "wait 0.5\n"
               "tap Lessons/lessons/content/lesson\n"
               "wait 0.5\n"
               "tap Lessons/topBar/remove\n"
               "wait 0.5\n"
               "tap Lessons/Popup/overlay/panel/buttons/ok\n"
               "wait 2\n"
               "quit\n";
    }

    // Listed whole or absent: every file a listed package's list names is there, and every file
    // under the data root is the app's own or named by the list of a listed package.
    void expectWholeOrNothing(bool& listed) {
        // The "packages" preference: names joined by ",".
        const SqlitePreferences prefs(data() / "preferences.sqlite");
        std::stringstream joined(prefs.getString("packages").value_or(""));
        listed = false;
        for (std::string name; std::getline(joined, name, ',');)
            listed = listed || name == "lesson-2";
        std::set<std::string> named;
        if (listed) {
            for (const std::string& entry : linesOf(data() / "lesson-2_files.txt")) {
                named.insert(entry);
                if (!entry.empty() && entry.back() != '/') {
                    EXPECT_TRUE(fs::is_regular_file(data() / entry)) << "listed but missing: " << entry;
                }
            }
        }
        for (const auto& file : fs::recursive_directory_iterator(data())) {
            if (!file.is_regular_file())
                continue;
            const std::string rel = fs::relative(file.path(), data()).generic_string();
            if (rel.starts_with("preferences.sqlite"))
                continue;
            const bool ownList = listed && (rel == "lesson-2_files.txt" || rel == "lesson-2_index.txt");
            EXPECT_TRUE(ownList || named.count(rel)) << "named by no list: " << rel;
        }
    }

    TempDir dir;
    CloudProcess cloud;
};

TEST_P(LessonCrashTrial, TheNextStartShowsThePackageWholeOrLeavesNothingOfIt) {
    const LessonCrashPoint& point = GetParam();
    ASSERT_FALSE(cloud.url().empty()) << "the stand-in did not start";
    if (point.duringRemoval) {
        const ProgramRun installed = start("install", point.scene, downloadScript(point.scene));
        ASSERT_EQ(installed.status, 0) << installed.output;
        ASSERT_TRUE(fs::is_regular_file(data() / "lesson-2_files.txt"));
    }
    const std::string crashAt = std::to_string(point.count) + ":" + point.text;
    const ProgramRun crashed = start(
        "crash", point.scene, point.duringRemoval ? removeScript() : downloadScript(point.scene), crashAt);
    ASSERT_EQ(crashed.status, KILLED) << "the program did not reach " << crashAt << "\n" << crashed.output;

    if (!point.finishingKilledAt.empty()) {
        const ProgramRun cut = start("finishing", point.scene, "wait 1\nquit\n", point.finishingKilledAt);
        ASSERT_EQ(cut.status, KILLED) << "the finishing did not reach " << point.finishingKilledAt << "\n"
                                      << cut.output;
    }
    // The next start, which finishes what it finds recorded.
    const ProgramRun again = start("again", point.scene, "wait 1\nquit\n");
    ASSERT_EQ(again.status, 0) << again.output;

    bool listed = false;
    expectWholeOrNothing(listed);
    EXPECT_FALSE(fs::exists(data() / ".lesson-changes") && !fs::is_empty(data() / ".lesson-changes"));
    EXPECT_EQ(listed, point.listedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Points, LessonCrashTrial,
    ::testing::Values(
        LessonCrashPoint{"Requesting", "lessons", false, "SendingWebRequest: ", 1},
        LessonCrashPoint{"FirstEntry", "lessons", false, "unzipped ", 1},
        LessonCrashPoint{"HalfUnpacked", "lessons", false, "unzipped ", 6},
        LessonCrashPoint{"FirstGeneratedPage", "lessons", false, "Write new file ", 1},
        LessonCrashPoint{"LastGeneratedPage", "lessons", false, "Write new file ", 3},
        LessonCrashPoint{"Listing", "lessons", false, "Files List ", 1},
        LessonCrashPoint{"ListsWritten", "lessons", false, "Lists written for lesson package ", 1},
        LessonCrashPoint{"Listed", "lessons", false, "Listed lesson package ", 1, true},
        LessonCrashPoint{"RemovalUnlisted", "lessons", true, "is off the list; deleting", 1},
        LessonCrashPoint{"RemovalFirstFile", "lessons", true, "Deleting ", 1},
        LessonCrashPoint{"RemovalHalfWay", "lessons", true, "Deleting ", 6},
        LessonCrashPoint{"FinishingARemoval", "lessons", true, "Deleting ", 1, false, "3:Deleting "},
        LessonCrashPoint{"FinishingAnUndo", "lessons", false, "unzipped ", 6, false, "2:Deleting "},
        LessonCrashPoint{"TextMenuFirstEntry", "menu", false, "unzipped ", 1},
        LessonCrashPoint{"TextMenuHalfUnpacked", "menu", false, "unzipped ", 6},
        LessonCrashPoint{"TextMenuListing", "menu", false, "Files List ", 1},
        LessonCrashPoint{"TextMenuListsWritten", "menu", false, "Lists written for lesson package ", 1},
        LessonCrashPoint{"TextMenuListed", "menu", false, "Listed lesson package ", 1, true}),
    [](const ::testing::TestParamInfo<LessonCrashPoint>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wf::test
