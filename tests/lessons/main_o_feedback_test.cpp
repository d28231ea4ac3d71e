// What the lesson browser shows while a package downloads and after: progress and Cancel, one
// download at a time, a finished download that leaves the view that is up alone, a failure held
// back while a page covers the screen, and the Remove control with and without the grown-ups'
// question.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "../platform/file_size_limit.h"
#include "cloud/fault_rule.h"
#include "engine/game_object.h"
#include "engine/input_field.h"
#include "engine/text.h"
#include "lessons/lesson_packages.h"
#include "lessons/main_o.h"
#include "lessons_fixture.h"
#include "settings/ui_settings_panel.h"

namespace wf::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Throttles the in-process cloud, caps file sizes or turns on gateEveryExit, then drives the
// lesson browser by taps and reads the outcome from scene labels, popup text, log lines, stored
// preferences and files. Bucket contents and config are set before build(), which starts a fresh
// engine and screen. Downloads and removals span frames, so a test waits on a condition through
// runUntil or a fixture helper before it checks the result. The tests that loop over gated and
// ungated share one data folder and preference store, so a round removes its packages before the
// next begins.
class MainOFeedbackTest : public LessonsTest {
  public:
    // Every lesson package in the bucket arrives at `bytesPerSecond`: slow enough to span frames.
    void slowDownloads(std::size_t bytesPerSecond) {
        // One rule covers the lesson path by wildcard; passing an empty list to setFaults later
        // lifts the throttle.
        FaultRule slow;
        slow.pattern = "/Rivadiv/lessons/*";
        slow.bytesPerSecond = bytesPerSecond;
        cloud->setFaults({slow});
    }
    // A missing object and one hidden by itself or by a parent both read as "<hidden>", so callers
    // needn't tell the two apart.
    std::string statusText() const {
        GameObject* text = find("Lessons/downloadStatus/text");
        return text && text->activeInHierarchy() ? text->getComponent<Text>()->text : "<hidden>";
    }
};

TEST_F(MainOFeedbackTest, ASlowDownloadShowsItsProgressTakesNoSecondOneAndCancels) {
    // The 40,000 added bytes alone take 5 s at 8,000 bytes a second, which leaves time for the
    // progress check, the second tap and the cancel while the transfer is still running.
    writeFile(bucketDir / "lessons/slow.zip",
              readFile(bucketDir / "lessons/lesson-1.zip") + std::string(40000, 'x'));
    slowDownloads(8000);
    build();
    startDownload(lessonUrl("slow.zip"));
    // Bytes arrive in wall time while the scene's clock is manual, so the wait is on the text and
    // not on a number of frames.
    ASSERT_TRUE(
        runUntil([&] { return statusText().find(" %") != std::string::npos; }, "progress in per cent"));
    EXPECT_THAT(statusText(), HasSubstr("Downloading slow: "));

    // A second tap while it runs: told, and nothing sent.
    startDownload(lessonUrl("lesson-2.zip"));
    EXPECT_THAT(popupBody(), HasSubstr("slow is still downloading"));
    EXPECT_FALSE(log->contains("SendingWebRequest: " + lessonUrl("lesson-2.zip")));
    closePopup();

    tap("Lessons/downloadStatus/cancel");
    // The log line and the end of downloading() are both awaited; checking after the first alone
    // could catch the routine halfway through its ending.
    ASSERT_TRUE(runUntil(
        [&] {
            return log->contains("Webrequest cancelled: " + lessonUrl("slow.zip")) &&
                   !lessons->downloads.downloading();
        },
        "the cancel"));
    // Two more frames give a wrongly raised popup or a leftover status the chance to appear before
    // their absence is checked.
    frames(2);
    EXPECT_EQ(statusText(), "<hidden>");
    EXPECT_EQ(popupBody(), "<no popup>") << "a cancel is no failure";
    EXPECT_FALSE(prefs->hasKey(PACKAGES_PREF));
    EXPECT_THAT(labels("Lessons/lessons/content"), IsEmpty());
    // The prefix test also admits the side files SQLite may keep next to its database, such as a
    // journal, while a partial download or unpacked folder fails it.
    for (const auto& e : fs::directory_iterator(dataRoot))
        EXPECT_TRUE(e.path().filename().string().starts_with("preferences.sqlite")) << e.path();

    // The next one goes through.
    cloud->setFaults({});
    // Success here also shows that the cancel released the one-download-at-a-time state.
    download(lessonUrl("lesson-2.zip"));
    EXPECT_THAT(labels("Lessons/lessons/content"), ElementsAre("lesson-2"));
}

TEST_F(MainOFeedbackTest, DownloadsEndingUnderThePageListOrAPageLeaveTheViewAlone) {
    // The package name comes from the URL, so this copy is listed as lesson-3 although its entries
    // unpack into the same folder as those of lesson-1.
    fs::copy_file(bucketDir / "lessons/lesson-1.zip", bucketDir / "lessons/lesson-3.zip");
    build();
    download(lessonUrl("lesson-1.zip"));
    // A download started from the lesson list that ends once the view below is up: started
    // after the view is up, so that it cannot end sooner, however fast the reply.
    auto downloadUnder = [&](const std::string& file, const std::string& ending) {
        // The first download has already logged "Files List ", so a plain contains() would hold at
        // once; a count above the earlier one proves a new ending.
        const size_t before = log->count(ending);
        // The page list hides the download control, so the field is filled and the routine called
        // directly.
        lessons->m_zipUrl->setText(lessonUrl(file));
        lessons->startDownload();
        // A failing ASSERT here leaves the lambda, not the test, so the checks after the call
        // still run.
        ASSERT_TRUE(runUntil([&] { return log->count(ending) > before && !lessons->downloads.downloading(); },
                             file.c_str()));
        frames(2);
    };
    tap("Lessons/lessons/content/lesson");
    ASSERT_EQ(title(), "lesson-1 < Larkmoor");
    // Kept for two uses: the list must be unchanged after a download, and its first label is the
    // page expected on the navigation stack.
    const std::vector<std::string> pages = labels("Lessons/pages/content");

    downloadUnder("lesson-2.zip", "Files List ");
    EXPECT_EQ(title(), "lesson-1 < Larkmoor");
    EXPECT_FALSE(shown("Lessons/lessons"));
    EXPECT_EQ(labels("Lessons/pages/content"), pages);
    EXPECT_TRUE(shown("Lessons/topBar/back"));
    EXPECT_TRUE(shown("Lessons/topBar/remove"));

    // Under an open page: a finished download, then a failed one whose popup waits for the page to go.
    tap("Lessons/pages/content/page");
    downloadUnder("lesson-3.zip", "Files List ");
    // The stack runs from root to page, the reverse of the title, and the download must neither
    // push nor pop a level.
    EXPECT_THAT(lessons->siteNavStk, ElementsAre("Larkmoor", "lesson-1", pages[0]));
    EXPECT_TRUE(shown("Lessons/topBar/back"));
    EXPECT_TRUE(shown("Lessons/topBar/next"));
    EXPECT_FALSE(shown("Lessons/topBar/prev")) << "the first page";
    EXPECT_FALSE(shown("Lessons/lessons"));
    EXPECT_TRUE(view()->visible);
    downloadUnder("missing.zip", "Webrequest Http Error: ");
    EXPECT_EQ(popupBody(), "<no popup>") << "the page would cover it";
    // Going back one level hides the page and lets the held failure show over the page list.
    tap("Lessons/topBar/back");
    EXPECT_THAT(popupBody(), HasSubstr("was not found"));
    closePopup();

    tap("Lessons/topBar/back");
    EXPECT_THAT(lessons->siteNavStk, ElementsAre("Larkmoor"));
    EXPECT_EQ(title(), "Larkmoor");
    // Both packages that finished under other views appear now, in the order they were downloaded.
    EXPECT_THAT(labels("Lessons/lessons/content"), ElementsAre("lesson-1", "lesson-2", "lesson-3"));
    EXPECT_FALSE(shown("Lessons/pages"));
}

TEST_F(MainOFeedbackTest, AFullDiskSaysSoAndLeavesNothingOfThePackage) {
    // The middle entry, at 256 KB, is the one that crosses the 64 KB limit, so a.html is already
    // on disk when the write fails and there is something to clean up.
    writeZip(bucketDir / "lessons/roomy.zip", {{"roomy/a.html", "<p>a</p>"},
                                               {"roomy/big.bin", std::string(256 * 1024, 'x')},
                                               {"roomy/z.html", "z"}});
    build();
    {
        // Writes past 64 KB fail as on a full device; the preferences stay far below it.
        test::FileSizeLimit full(64 * 1024);
        download(lessonUrl("roomy.zip"));
    }
    EXPECT_THAT(popupBody(), HasSubstr("There is no room on the disk"));
    EXPECT_FALSE(prefs->hasKey(PACKAGES_PREF));
    EXPECT_FALSE(fs::exists(data("roomy_files.txt")));
    EXPECT_FALSE(fs::exists(data("roomy/a.html"))) << "what it wrote before the disk filled goes";
    EXPECT_FALSE(fs::exists(data("roomy/big.bin")));
    EXPECT_FALSE(fs::exists(data("roomy/z.html")));
}

TEST_F(MainOFeedbackTest, RemoveAsksAndWithGateEveryExitTheGrownUpsQuestionFirst) {
    // The second round reuses the first one's data folder and preferences, hence the removal of
    // lesson-2 at the end of the loop.
    for (const bool gated : {false, true}) {
        SCOPED_TRACE(gated ? "gated" : "not gated");
        config.gateEveryExit = gated;
        build();
        download(lessonUrl("lesson-1.zip"));
        download(lessonUrl("lesson-2.zip"));
        tap("Lessons/lessons/content/lesson");
        EXPECT_FALSE(shown("Lessons/topBar/download"));
        tap("Lessons/topBar/remove");
        if (gated) {
            auto* gate = dynamic_cast<UISettingsPanel*>(lessons->m_grownUpGate.get());
            ASSERT_NE(gate, nullptr);
            ASSERT_TRUE(shown("Lessons/Settings/overlay/panel/pages/gate"));
            EXPECT_EQ(popupBody(), "<no popup>");
            // The expected answer is the quotient of the two numbers: 12 and 4 would give
            // keypad/3. A single tap enters it, so it has to be the name of one key.
            const std::string answer = std::to_string(gate->adultQn[0] / gate->adultQn[1]);
            tap("Lessons/Settings/overlay/panel/pages/gate/keypad/" + answer);
            tap("Lessons/Settings/overlay/panel/pages/gate/keypad/OK");
            ASSERT_TRUE(runUntil([&] { return popupBody() != "<no popup>"; }, "the question to pass"));
        }
        EXPECT_THAT(popupBody(), HasSubstr("deleted from this device"));
        EXPECT_TRUE(fs::exists(data("Lesson 1/intro.html"))) << "nothing before the answer";
        tap("Lessons/Popup/overlay/panel/buttons/ok");
        // The stored list and the files are awaited separately, so the file checks don't depend on
        // which of them changes first.
        ASSERT_TRUE(runUntil(
            [&] {
                return !prefs->getString(PACKAGES_PREF) || *prefs->getString(PACKAGES_PREF) == "lesson-2";
            },
            "the removal"));
        ASSERT_TRUE(removalEnded("lesson-1"));
        EXPECT_FALSE(fs::exists(data("Lesson 1/intro.html")));
        EXPECT_FALSE(fs::exists(data("lesson-1_files.txt")));
        EXPECT_FALSE(fs::exists(data("lesson-1_index.txt")));
        EXPECT_TRUE(fs::exists(data("Lesson 2/intro.html"))) << "the other package keeps its files";
        EXPECT_EQ(title(), "Larkmoor");
        EXPECT_THAT(labels("Lessons/lessons/content"), ElementsAre("lesson-2"));
        removePackage("lesson-2");
    }
}

// A lesson page's link out of the data folder reaches the desktop opener only through the
// "Visit Website" question, and with gateEveryExit through the grown-ups' question too; Cancel
// opens nothing.
TEST_F(MainOFeedbackTest, ALinkOutOfALessonPageLeavesOnlyThroughTheQuestions) {
    const std::string away = "http://127.0.0.1:9/away.html";
    for (const bool gated : {false, true}) {
        SCOPED_TRACE(gated ? "gated" : "not gated");
        config.gateEveryExit = gated;
        // facts outlives build(), so the first round's opened link would otherwise count in the
        // second.
        facts.opened.clear();
        build();
        download(lessonUrl("lesson-1.zip"));
        tap("Lessons/lessons/content/lesson");
        tap("Lessons/pages/content/page");
        ASSERT_NE(view(), nullptr);
        ASSERT_TRUE(view()->onNavigationRefused);

        // Calls the handler the scene put on the view, with the link as its argument, instead of
        // loading a page that contains one.
        view()->onNavigationRefused(*view(), away);
        frames(20);
        EXPECT_THAT(popupBody(), HasSubstr(away));
        tap("Lessons/Popup/overlay/panel/buttons/cancel");
        frames(20);
        EXPECT_TRUE(facts.opened.empty()) << "Cancel opens nothing";

        // The same link again: an earlier Cancel must not be remembered as an answer.
        view()->onNavigationRefused(*view(), away);
        frames(20);
        tap("Lessons/Popup/overlay/panel/buttons/ok");
        frames(20);
        if (gated) {
            EXPECT_TRUE(facts.opened.empty()) << "nothing before the grown-ups' answer";
            auto* gate = dynamic_cast<UISettingsPanel*>(lessons->m_grownUpGate.get());
            ASSERT_NE(gate, nullptr);
            ASSERT_TRUE(shown("Lessons/Settings/overlay/panel/pages/gate"));
            const std::string answer = std::to_string(gate->adultQn[0] / gate->adultQn[1]);
            tap("Lessons/Settings/overlay/panel/pages/gate/keypad/" + answer);
            tap("Lessons/Settings/overlay/panel/pages/gate/keypad/OK");
            ASSERT_TRUE(runUntil([&] { return !facts.opened.empty(); }, "the question to pass"));
        }
        // One element exactly: the cancelled attempt added nothing, and the confirmed one opened
        // the link once.
        EXPECT_THAT(facts.opened, ElementsAre(away));
        // Without this the second round's download would list lesson-1 twice.
        removePackage("lesson-1");
    }
}

}  // namespace
}  // namespace wf::test
