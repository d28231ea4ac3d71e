// Installing a reader: the size figure, the questions while others download, the extra pictures
// and files.txt, failure, the screen's sleep time-out, and which cell shows a running download.

#include <gtest/gtest.h>

#include "catalogue/naming_rules.h"
#include "catalogue/storage_layout.h"
#include "download_fixture.h"
#include "engine/text.h"
#include "home/reader_installs.h"
#include "platform/background_work.h"
#include "services/partial_download.h"

namespace wf::test {
namespace {

// Whole megabytes of 1048576 bytes, rounded down: 1048575 gives "0", and 6186598, about 5.9, gives
// "5". The -1 of a failed size query also becomes "0" rather than a negative figure.
TEST(DownloadSize, MegabyteFigureDropsTheRemainder) {
    const struct {
        int64_t bytes;
        const char* figure;
    } cases[] = {{0, "0"}, {900 * 1024, "0"}, {1048575, "0"}, {1048576, "1"}, {6186598, "5"}, {-1, "0"}};
    for (const auto& c : cases)
        EXPECT_EQ(CoverTaps::megabyteFigure(c.bytes), c.figure) << c.bytes;
}

class DownloadSizeTest : public DownloadTest {
  protected:
    // Only the HEAD of Broken.zip fails; no such file needs to exist, as the fault supplies the
    // answer.
    std::vector<FaultRule> faults() const override {
        FaultRule broken;
        broken.pattern = "/Rivadiv/Level 3/Broken.zip";
        broken.method = "HEAD";
        broken.status = 503;
        return {broken};
    }
    // Keeps two outcomes apart: std::nullopt means that no answer came in time, while -1 is an
    // answer and means that the query failed.
    std::optional<int64_t> askSize(const std::string& name) {
        std::optional<int64_t> answer;
        menu->readerInstalls()->size({"Level 3", name, nullptr}, [&](int64_t size) { answer = size; });
        if (!runUntil([&] { return answer.has_value(); }, "the size"))
            return std::nullopt;
        return answer;
    }
};

// The files are stretched to their size with resize_file, as only the length matters to a HEAD
// query. Level 3 is not in the catalogue, so the readers are asked for by level and name alone.
TEST_F(DownloadSizeTest, SizesAreAskedOnceByHeadAndCachedEvenWhenTheQueryFails) {
    const std::filesystem::path level3 = bucketDir / "Level 3";
    std::filesystem::create_directories(level3);
    writeFile(level3 / "Small Book.zip", "");
    std::filesystem::resize_file(level3 / "Small Book.zip", 900 * 1024);
    writeFile(level3 / "Big.zip", "");
    std::filesystem::resize_file(level3 / "Big.zip", 6186598);  // 5.9 MB

    EXPECT_EQ(askSize("Small Book"), 900 * 1024);
    EXPECT_EQ(askSize("Big"), 6186598);
    EXPECT_EQ(askSize("Broken"), -1);
    // The second round must add no request. Broken counts as well: its -1 is kept, so a failing
    // server is not asked again for each question.
    for (const char* name : {"Small Book", "Big", "Broken"})
        askSize(name);
    EXPECT_EQ(requestsMatching("HEAD /Rivadiv/Level%203/Small%20Book.zip 200"), 1u);
    EXPECT_EQ(requestsMatching("HEAD /Rivadiv/Level%203/Big.zip 200"), 1u);
    EXPECT_EQ(requestsMatching("HEAD /Rivadiv/Level%203/Broken.zip 503"), 1u);
}

TEST_F(DownloadTest, ArchiveFilesAndTheEightExtrasAreListedInOrder) {
    ASSERT_TRUE(install(0));
    const std::filesystem::path folder = data("Level 1/Maxs Kite!");
    // install() waits for files.txt and for no running download, not for the extra pictures, so
    // they get a wait of their own.
    ASSERT_TRUE(runUntil(
        [&] {
            for (const std::string& target : ReaderInstalls::EXTRA_FILE_TARGETS)
                if (!std::filesystem::exists(folder / target))
                    return false;
            return true;
        },
        "the extra pictures"));

    std::string expected;
    // Four of the five archive entries are expected, without the __MACOSX one, followed by every
    // extra target. Names are not checked for duplicates, so a target that the archive also brings
    // is expected twice.
    for (const auto& [name, bytes] : maxEntries())
        if (name.find("__MACOSX") == std::string::npos)
            expected += name + "\n";
    for (const std::string& target : ReaderInstalls::EXTRA_FILE_TARGETS)
        expected += target + "\n";
    EXPECT_EQ(readFile(folder / "files.txt"), expected);

    // The archive's own close.png stays; the others are the built-in pictures.
    EXPECT_EQ(readFile(folder / "close.png"), "the archive's own close picture");
    EXPECT_EQ(readFile(folder / "panel.png"), "built-in panel");
    EXPECT_EQ(readFile(folder / "toggleRes.png"), "built-in toggleRes");
    // The archive has no goodbye folder, so this also shows that missing folders are created for
    // the extras.
    EXPECT_EQ(readFile(folder / "assets/pages/goodbye/song_as_sent/U01/P28/2/close.png"), "built-in close");
    EXPECT_EQ(storedVersion(*reader(0, 0)->id), "2");
    // The downloaded archive itself does not stay in the folder after unpacking.
    EXPECT_FALSE(std::filesystem::exists(folder / "readerArchive.zip"));
    EXPECT_EQ(cell(0)->currentStatus, UIMenuIcon::STATUS_DOWNLOADED);
    EXPECT_TRUE(log->contains("Extract from : " + menu->bucketURL() +
                              "/Level%201/Max\xE2\x80\x99s%20Kite%21.zip" + " to path : " + folder.string()));
}

// The shown content kind decides the badge after an installation: in the songs kind the cell goes
// to its song buttons instead of STATUS_DOWNLOADED.
TEST_F(DownloadTest, FinishedDownloadInTheSongsKindShowsTheSongButtons) {
    menu->LeftMenuClick(CONTENT_SONGS);
    menu->showMenuItems(level(0));
    ASSERT_TRUE(install(0));
    EXPECT_EQ(cell(0)->currentStatus, UIMenuIcon::STATUS_SHOWSONGBTNS);
    EXPECT_TRUE(cell(0)->songBtnReader->activeSelf());
}

class FailedDownloadTest : public DownloadTest {
  protected:
    // Only the GET fails. The size query still works, so the ordinary question comes up and the
    // error strikes after the answer.
    std::vector<FaultRule> faults() const override {
        FaultRule gone;
        gone.pattern = "/Rivadiv/Level 1/Sun.zip";
        gone.method = "GET";
        gone.status = 500;
        gone.body = "archive unavailable";
        return {gone};
    }
};

TEST_F(FailedDownloadTest, FailureShowsOopsRestoresTheBadgeAndKeepsTheStoredVersion) {
    // A stored "0" differs both from the catalogue's "1" and from "<absent>", so the check below
    // notices a version that was overwritten as well as one that was erased.
    ASSERT_TRUE(prefs->setString("Level 1/Sun", "0"));
    tap(1);
    ASSERT_TRUE(waitForPopup("the download question"));
    pressOk();
    ASSERT_TRUE(runUntil([&] { return popupUp() && title() == "Oops!"; }, "the error popup"));

    // rfind with position 0 tests the beginning of the text. The error between the two fixed parts
    // is left open.
    EXPECT_EQ(body().rfind("An error has occurred!\n\n", 0), 0u) << body();
    EXPECT_NE(body().find("\n\nplease try again later."), std::string::npos) << body();
    EXPECT_FALSE(popup->m_cancelBtn->activeSelf());
    EXPECT_EQ(cell(1)->currentStatus, UIMenuIcon::STATUS_CANDOWNLOAD);
    EXPECT_EQ(cell(1)->iconState->texture, cell(1)->iconDownload);
    EXPECT_EQ(storedVersion("Level 1/Sun"), "0");
    EXPECT_FALSE(installed("Level 1/Sun"));
    EXPECT_TRUE(menu->readerInstalls()->running() == 0);
    // The download kept the screen awake; a failure has to restore the normal time-out just as a
    // success does.
    EXPECT_EQ(facts.sleep, 30);
    EXPECT_FALSE(cellShowsProgress(1));
}

// Limits short enough that a stalled request ends within a test's guarded wait.
class StalledDownloadTest : public DownloadTest {
  protected:
    void SetUp() override {
        // The client must be in place before the base SetUp, which builds the app. The second
        // limit ends a transfer that stays too slow for one second, which is what a silent server
        // amounts to.
        http = std::make_shared<CurlHttpClient>(
            CurlHttpClientOptions{.connectTimeoutSeconds = 2, .lowSpeedTimeSeconds = 1});
        DownloadTest::SetUp();
    }
    // The stand-in takes the request and holds it, without a byte of answer, until it stops.
    static FaultRule stall(const std::string& pattern, const std::string& method) {
        FaultRule rule;
        rule.pattern = pattern;
        rule.method = method;
        // Ten minutes, far beyond the client's limits, so the client is the one to give up.
        rule.delayMs = 10 * 60 * 1000;
        return rule;
    }
};

TEST_F(StalledDownloadTest, AStalledSizeQueryOrArchiveEndsInItsOrdinaryPathAndTheCellWorksAgain) {
    struct Case {
        const char* name;
        int cell;
        const char* archive;
        const char* method;
    };
    // Each case needs its own cell, because a case ends by installing its reader, and an installed
    // one would open instead of asking.
    for (const Case& c : {Case{"size query", 0, "/Rivadiv/Level 1/Max\xE2\x80\x99s Kite!.zip", "HEAD"},
                          Case{"archive", 1, "/Rivadiv/Level 1/Sun.zip", "GET"}}) {
        SCOPED_TRACE(c.name);
        const std::string folder = *readerLocalPath(*reader(0, c.cell)->id);
        const bool sizeStalls = std::string(c.method) == "HEAD";
        cloud->setFaults({stall(c.archive, c.method)});
        log->clear();

        // A size query that fails still asks, with no figure to give; it never leaves the tap
        // without an answer.
        tap(c.cell);
        ASSERT_TRUE(waitForPopup("the download question"));
        // The id begins with "Level 1/", eight characters, so "Level 1/Sun" leaves "Sun".
        EXPECT_EQ(title(), reader(0, c.cell)->id->substr(8) + " not downloaded");
        if (sizeStalls) {
            EXPECT_NE(body().find("Download size is 0MBs."), std::string::npos) << body();
            pressCancel();
        } else {
            pressOk();
            // The title is part of the condition because the download question uses the same
            // popup.
            ASSERT_TRUE(runUntil([&] { return popupUp() && title() == "Oops!"; }, "the error popup"));
            EXPECT_NE(body().find("Network Error: "), std::string::npos) << body();
            pressOk();
        }
        EXPECT_FALSE(popupUp());
        EXPECT_TRUE(menu->readerInstalls()->running() == 0);
        EXPECT_FALSE(cellShowsProgress(c.cell));
        EXPECT_EQ(cell(c.cell)->currentStatus, UIMenuIcon::STATUS_CANDOWNLOAD);
        EXPECT_FALSE(installed(folder));
        EXPECT_FALSE(std::filesystem::exists(data(folder + "/readerArchive.zip")));
        EXPECT_EQ(facts.sleep, 30);

        // Once the server answers again, the same cell installs.
        cloud->setFaults({});
        // install() needs the question to come up again, so it also proves that the failed attempt
        // left no download marked as running.
        ASSERT_TRUE(install(c.cell)) << log->text();
    }
}

TEST_F(DownloadTest, QuestionsCountTheRunningDownloadsAndTheScreenStaysAwakeMeanwhile) {
    // The rates fix the order of the ends: 60000 bytes take about two seconds for Sun and three
    // for Fox, which also starts later.
    cloud->setFaults(
        {slowDownload("/Rivadiv/Level 1/Sun.zip", 30000), slowDownload("/Rivadiv/Level 2/Fox.zip", 20000)});
    const std::string maxQuestion =
        std::string("Will you download and unzip\n") + MAX + " now?\nDownload size is 0MBs.";

    tap(0);
    ASSERT_TRUE(waitForPopup("the first question"));
    EXPECT_EQ(title(), std::string(MAX) + " not downloaded");
    EXPECT_EQ(body(), maxQuestion);
    pressCancel();

    tap(1);
    ASSERT_TRUE(waitForPopup("the question for Sun"));
    pressOk();
    EXPECT_EQ(facts.sleep, SLEEP_TIMEOUT_NEVER_SLEEP);
    tap(0);
    ASSERT_TRUE(waitForPopup("the question with one download"));
    // One running download gets a sentence without a number, two or more a count; the question
    // itself stays the same below it.
    EXPECT_EQ(body(), "Another reader is downloading.\n\n" + maxQuestion);
    pressCancel();

    // Cells are reused between levels, so cell 0 now stands for Fox, while Sun goes on downloading
    // unseen.
    menu->showMenuItems(level(1));
    tap(0);
    ASSERT_TRUE(waitForPopup("the question for Fox"));
    pressOk();
    ASSERT_EQ(menu->readerInstalls()->running(), 2u);
    menu->showMenuItems(level(0));
    tap(0);
    ASSERT_TRUE(waitForPopup("the question with two downloads"));
    EXPECT_EQ(body(), "2 readers are downloading.\n\n" + maxQuestion);
    pressCancel();

    // Sun ends first; the screen stays awake for Fox, and sleeps normally again after it.
    ASSERT_TRUE(runUntil([&] { return menu->readerInstalls()->running() < 2; }, "Sun"));
    // The wait above ends at anything below two, so this makes sure that Fox is still running when
    // the sleep time-out is checked.
    ASSERT_EQ(menu->readerInstalls()->running(), 1u);
    EXPECT_TRUE(installed("Level 1/Sun"));
    EXPECT_EQ(facts.sleep, SLEEP_TIMEOUT_NEVER_SLEEP);
    ASSERT_TRUE(runUntil([&] { return menu->readerInstalls()->running() == 0; }, "Fox"));
    EXPECT_EQ(facts.sleep, 30);
    EXPECT_TRUE(installed("Level 2/Fox"));
}

// Work done at once in run(); its end comes back through a hand-back of its own, drained at a
// frame start (the hook the test adds) only while not held.
class HeldEndsBackgroundWork final : public BackgroundWork {
  public:
    // The work runs on the caller's thread before run() returns, but done is only submitted; it
    // waits for a later handOver().
    void run(JobOwner owner, std::function<void()> work, std::function<void()> done) override {
        work();
        m_ended.push_back(m_source.submit(std::move(owner), std::move(done)));
    }
    void handOver() {
        // While held, tickets gather in m_ended and nothing is drained, so finished work stays
        // unreported however many frames pass.
        if (holdEnds)
            return;
        // The list is emptied before the tickets are marked, so none is marked twice, and a job
        // started by a callback during the drain waits for the next hand-over.
        for (HandBack::Ticket& ended : std::exchange(m_ended, {}))
            ended.ran();
        m_handBack.drain();
    }
    bool holdEnds = false;

  private:
    // Declared before m_source, which is built on a reference to it; members are destroyed in
    // reverse order, so the source goes first.
    HandBack m_handBack;
    HandBack::Source m_source{m_handBack};
    std::vector<HandBack::Ticket> m_ended;
};

// The start looks for stale kept downloads off the frame and judges them a few frames later: a
// download of that reader started meanwhile owns the bytes now, whatever the start had found.
TEST_F(DownloadTest, ADownloadStartedWhileTheStartLooksForStaleBytesKeepsItsOwn) {
    const std::string archive = readerArchiveDownloadPath(data("Level 1/Sun").string());
    // Kept bytes of an earlier attempt, with a record for version "0" while the catalogue has "1".
    // The record's time is the present.
    writeFile(PartialDownload::bytesPathFor(archive), std::string(4000, 'z'));
    const PartialDownload old{"Level 1/Sun",      cloudUrl("Rivadiv/Level 1/Sun.zip"), "0", "\"e\"", {},
                              secondsSinceEpoch()};
    writeFile(PartialDownload::recordPathFor(archive), toJsonText(old));
    cloud->setFaults({slowDownload("/Rivadiv/Level 1/Sun.zip", 20000)});
    HeldEndsBackgroundWork background;
    // SetUp has already started the app once; it is built again so that a start finds the planted
    // bytes and uses the background work held here.
    build([&](AppConfig& c, AppServices& s) {
        c.appInfoURL = cloudUrl("");
        s.backgroundWork = background;
    });
    engine->addPollHook([&] { background.handOver(); }, Engine::HookStage::FrameStart);
    ASSERT_TRUE(runUntil([&] { return gridShown(); }, "the grid"));
    // The walk has found the old version's bytes; its end waits.
    background.holdEnds = true;

    tap(1);
    ASSERT_TRUE(waitForPopup("the question for Sun"));
    pressOk();
    // Only 4000 bytes were planted, so a larger count proves that the new download is writing to
    // the same place.
    ASSERT_TRUE(runUntil([&] { return keptBytes(archive) > 4000; }, "Sun's new bytes"));
    background.holdEnds = false;
    // This frame delivers the held result while the download is still running, which is the moment
    // when its bytes could be lost.
    frames(1);
    EXPECT_GT(keptBytes(archive), 4000u) << "the running download's bytes were dropped as stale";
    ASSERT_TRUE(
        runUntil([&] { return installed("Level 1/Sun") && menu->readerInstalls()->running() == 0; }, "Sun"));
    EXPECT_FALSE(log->contains("Removing partial download in")) << log->text();
    engine.reset();  // before the background work its hook drains goes
}

TEST_F(DownloadTest, RunningDownloadShowsOnTheCellOfItsReaderOnly) {
    cloud->setFaults({slowDownload("/Rivadiv/Level 1/Sun.zip", 20000)});
    tap(1);
    ASSERT_TRUE(waitForPopup("the question for Sun"));
    pressOk();
    ASSERT_TRUE(runUntil([&] { return cellShowsProgress(1); }, "the progress on Sun's cell"));
    EXPECT_EQ(cell(1)->currentStatus, UIMenuIcon::STATUS_ISDOWNLOADING);
    EXPECT_FALSE(cellShowsProgress(0));

    // Level 2 reuses the cell for Owl: no progress there, and none arrives while Sun goes on.
    menu->showMenuItems(level(1));
    // The check is repeated on each frame because progress of the running download could reach the
    // reused cell at any of them.
    for (int i = 0; i < 5; ++i) {
        frames(1);
        EXPECT_FALSE(cellShowsProgress(1));
    }
    EXPECT_EQ(cell(1)->currentStatus, UIMenuIcon::STATUS_CANDOWNLOAD);

    // Back on Level 1 the cell shows Sun's progress again at once.
    menu->showMenuItems(level(0));
    // No frame passes after showMenuItems, so showing the level must itself restore the progress
    // rather than wait for the next report.
    EXPECT_TRUE(cellShowsProgress(1));
    const std::string shown = cellOverlay(1)->progressTxt->text;
    EXPECT_NE(shown, "");

    // Sun finishes while Level 2 is shown: Owl's cell keeps its own state.
    menu->showMenuItems(level(1));
    ASSERT_TRUE(runUntil([&] { return menu->readerInstalls()->running() == 0; }, "Sun"));
    EXPECT_EQ(cell(1)->currentStatus, UIMenuIcon::STATUS_CANDOWNLOAD);
    EXPECT_FALSE(cellShowsProgress(1));
    menu->showMenuItems(level(0));
    // The end was not seen by this cell, so its badge has to come from the reader's state at the
    // time the level is shown again.
    EXPECT_EQ(cell(1)->currentStatus, UIMenuIcon::STATUS_DOWNLOADED);
    EXPECT_FALSE(cellShowsProgress(1));
}

}  // namespace
}  // namespace wf::test
