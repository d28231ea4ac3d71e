// What a tap on a cover does: open by content kind and song, ask to download, update or remove,
// or nothing while the reader downloads.

#include <gtest/gtest.h>

#include "catalogue/storage_layout.h"
#include "download_fixture.h"
#include "engine/button.h"
#include "engine/text.h"
#include "home/reader_installs.h"

namespace wf::test {
namespace {

// One tap and what it must open: page is appended to the file URL of the reader's folder, and
// withReaderId tells whether the launch carries the reader's id or std::nullopt.
struct OpenCase {
    int kind;
    int songId;
    int cell;          // 0: Max’s Kite! (has its own song page), 1: Sun (has none)
    const char* page;  // nullptr: nothing opens
    bool withReaderId;
};

// Both readers are installed at their catalogue version first, so no row may bring up a question.
// In the songs kind, song -1 gives the same result as song 1: the own song page for cell 0,
// nothing for cell 1. Songs 0 and 2 open even for Sun, whose archive has no song pages.
TEST_F(DownloadTest, InstalledCurrentReaderOpensThePageOfTheKindAndSong) {
    ASSERT_TRUE(install(0));
    ASSERT_TRUE(install(1));
    const std::string maxUrl = "file://" + data("Level 1/Maxs Kite!").string();
    const std::string sunUrl = "file://" + data("Level 1/Sun").string();
    const OpenCase cases[] = {
        {CONTENT_READERS, -1, 0, "/index.html", true},
        {CONTENT_READERS, 2, 1, "/index.html", true},
        {CONTENT_FLASHCARDS, -1, 0, "/assets/pages/flashcards/index.html", false},
        {CONTENT_FLASHCARDS, 0, 1, "/assets/pages/flashcards/index.html", false},
        {CONTENT_SONGS, 0, 1, "/assets/pages/abc/song_as_sent/U01/P28/2/index.html", false},
        {CONTENT_SONGS, 2, 1, "/assets/pages/goodbye/song_as_sent/U01/P28/2/index.html", false},
        {CONTENT_SONGS, 1, 0, "/assets/pages/songs/song_as_sent/U01/P28/2/index.html", false},
        {CONTENT_SONGS, -1, 0, "/assets/pages/songs/song_as_sent/U01/P28/2/index.html", false},
        {CONTENT_SONGS, 1, 1, nullptr, false},
        {CONTENT_SONGS, -1, 1, nullptr, false},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " song " + std::to_string(c.songId) + " cell " +
                     std::to_string(c.cell));
        // Both counts come from the log, which keeps growing from row to row, so each row compares
        // with its own starting values.
        const size_t launched = launchCount();
        const size_t popups = popupsShown();
        menu->LeftMenuClick(c.kind);
        tap(c.cell, c.songId);
        frames(2);
        EXPECT_EQ(popupsShown(), popups);
        // A row without a page has no new launch to compare a URL with, so it ends here.
        if (!c.page) {
            EXPECT_EQ(launchCount(), launched);
            continue;
        }
        ASSERT_EQ(launchCount(), launched + 1);
        // The folder name differs from the title: "Max’s Kite!" lives in "Maxs Kite!", without the
        // apostrophe.
        EXPECT_EQ(menu->readerView().launchedUrl(), (c.cell == 0 ? maxUrl : sunUrl) + c.page);
        if (c.withReaderId)
            EXPECT_EQ(menu->readerView().launchedReaderId(), reader(0, c.cell)->id);
        else
            EXPECT_EQ(menu->readerView().launchedReaderId(), std::nullopt);
    }
}

TEST_F(DownloadTest, TapOnTheCoverBouncesAndThenAsksToDownload) {
    // The question must not come up within the tap itself: two frames later the popup is still
    // down, and only the wait below sees it.
    menu->onMenuThumbnailClick(cellObject(1));
    frames(2);
    EXPECT_FALSE(popupUp());
    ASSERT_TRUE(waitForPopup("the download question"));
    EXPECT_EQ(title(), "Sun not downloaded");
    EXPECT_EQ(popup->m_okText->text, "Yes");
    EXPECT_EQ(popup->m_cancelText->text, "No");
    EXPECT_TRUE(popup->m_cancelBtn->activeSelf());

    // "No" leaves everything as it was.
    pressCancel();
    frames(4);
    EXPECT_TRUE(menu->readerInstalls()->running() == 0);
    // Logged requests carry the percent-encoded path ("Level%201"), while fault patterns are
    // written with the plain one ("Level 1").
    EXPECT_EQ(requestsMatching("GET /Rivadiv/Level%201/Sun.zip"), 0u);
}

// No frame passes between the two taps, so the second arrives before the first can have its size.
// The ten frames after the question give a second popup time to show itself, and the single HEAD
// proves that the taps shared one query.
TEST_F(DownloadTest, TwoQuickTapsBeforeTheSizeIsKnownGiveOnePrompt) {
    const size_t before = popupsShown();
    tap(1);
    tap(1);
    ASSERT_TRUE(waitForPopup("the download question"));
    frames(10);
    EXPECT_EQ(popupsShown(), before + 1);
    EXPECT_EQ(requestsMatching("HEAD /Rivadiv/Level%201/Sun.zip"), 1u);
}

TEST_F(DownloadTest, ReaderBeingDownloadedIgnoresTaps) {
    // Sun's archive holds 60000 bytes that do not compress, so at 20000 bytes per second it takes
    // about three seconds, far longer than the ten frames after the second tap.
    cloud->setFaults({slowDownload("/Rivadiv/Level 1/Sun.zip", 20000)});
    tap(1);
    ASSERT_TRUE(waitForPopup("the download question"));
    pressOk();
    ASSERT_EQ(menu->readerInstalls()->running(), 1u);
    const size_t popups = popupsShown();
    tap(1);
    frames(10);
    EXPECT_EQ(popupsShown(), popups);
    // The one HEAD belongs to the first tap; the ignored tap does not even ask for the size.
    EXPECT_EQ(requestsMatching("HEAD /Rivadiv/Level%201/Sun.zip"), 1u);
    ASSERT_TRUE(runUntil([&] { return menu->readerInstalls()->running() == 0; }, "the download"));
}

TEST_F(DownloadTest, OutdatedReaderIsUpdatedAfterItsOldFilesAreRemoved) {
    ASSERT_TRUE(install(0));
    const std::string id = *reader(0, 0)->id;
    // The catalogue has version "2" and the installation just stored it, so writing "1" back is
    // what makes the reader outdated.
    ASSERT_TRUE(prefs->setString(id, "1"));
    // A file of the old version that the new archive no longer has.
    writeFile(data("Level 1/Maxs Kite!/old.txt"), "old");
    writeFile(data("Level 1/Maxs Kite!/files.txt"),
              readFile(data("Level 1/Maxs Kite!/files.txt")) + "old.txt\n");
    // The version was changed directly in the preferences, so the level is shown again before its
    // badge is read.
    menu->showMenuItems(level(0));
    EXPECT_EQ(cell(0)->currentStatus, UIMenuIcon::STATUS_CANUPDATE);

    tap(0);
    ASSERT_TRUE(waitForPopup("the update question"));
    EXPECT_EQ(title(), std::string("Update ") + MAX);
    EXPECT_EQ(body(), std::string("A newer version of ") + MAX +
                          " is available!\n Update size is 0MBs.\nDownload now?");
    EXPECT_EQ(popup->m_okText->text, "Ok");
    EXPECT_EQ(popup->m_cancelText->text, "Cancel");
    // Delete mode switched on while the question was up goes off with the update.
    menu->setDeleteMode(true);
    // The first installation logged a download of the same level too; without the clear, the
    // search below would find that line and the order check would compare the wrong events.
    log->clear();
    pressOk();
    // The version is stored on the disk thread just before the installation ends.
    ASSERT_TRUE(runUntil([&] { return storedVersion(id) == "2" && menu->readerInstalls()->running() == 0; },
                         "the update"));

    EXPECT_FALSE(menu->inDeleteMode());
    EXPECT_FALSE(std::filesystem::exists(data("Level 1/Maxs Kite!/old.txt")));
    const std::string text = log->text();
    const size_t removed = text.find("Deleting " + data("Level 1/Maxs Kite!/old.txt").string());
    const size_t fetched = text.find("downloadWebRequest: " + menu->bucketURL() + "/Level%201/");
    ASSERT_NE(removed, std::string::npos) << text;
    ASSERT_NE(fetched, std::string::npos) << text;
    // Positions in the log stand for order in time: the old file has to be deleted before the new
    // archive is requested.
    EXPECT_LT(removed, fetched);
    // The client sends the letter outside ASCII percent-encoded; the size was known already.
    EXPECT_EQ(requestsMatching("GET /Rivadiv/Level%201/Max%e2%80%99s%20Kite%21.zip 200"), 2u);
    EXPECT_EQ(requestsMatching("HEAD /Rivadiv/Level%201/Max%e2%80%99s%20Kite%21.zip 200"), 1u);
    EXPECT_EQ(cell(0)->currentStatus, UIMenuIcon::STATUS_DOWNLOADED);
}

// After a removal the stored version still reads "1", so the preferences alone do not tell whether
// a reader is installed; installed() looks for files.txt instead.
TEST_F(DownloadTest, RemovalInDeleteModeKeepsTheStoredVersionAndDeleteMode) {
    ASSERT_TRUE(install(1));
    // The left menu's pop-ins have ended, so only the delete mode's bounces move the button.
    frames(70);
    GameObject* deleteBtn = find("Home/leftPanel/delete");
    ASSERT_NE(deleteBtn, nullptr);
    deleteBtn->getComponent<Button>()->onClick(deleteBtn);
    EXPECT_TRUE(menu->inDeleteMode());
    // Delete mode marks just the installed reader; the cell with nothing to remove keeps its
    // download badge.
    EXPECT_EQ(cell(1)->currentStatus, UIMenuIcon::STATUS_CANDELETE);
    EXPECT_EQ(cell(0)->currentStatus, UIMenuIcon::STATUS_CANDOWNLOAD);

    tap(1);
    ASSERT_TRUE(waitForPopup("the removal question"));
    EXPECT_EQ(title(), "Remove Sun");
    EXPECT_EQ(body(), "Do you wish to uninstall Sun from your device?");
    EXPECT_TRUE(popup->m_cancelBtn->activeSelf());
    pressOk();
    ASSERT_TRUE(runUntil([&] { return !installed("Level 1/Sun"); }, "the removal"));
    frames(1);

    EXPECT_EQ(cell(1)->currentStatus, UIMenuIcon::STATUS_CANDOWNLOAD);
    EXPECT_FALSE(std::filesystem::exists(data("Level 1/Sun/index.html")));
    EXPECT_EQ(storedVersion("Level 1/Sun"), "1");
    EXPECT_TRUE(menu->inDeleteMode());

    // The delete button bounces for as long as delete mode lasts, and stops after it ends.
    auto bouncedFrames = [&](int n) {
        int moved = 0;
        for (int i = 0; i < n; ++i) {
            const float before = deleteBtn->localScale().x;
            frames(1);
            // The comparison adds 1 for a frame that changed the horizontal scale and 0 for one
            // that did not. Exact float comparison is enough, because a button at rest keeps the
            // same value.
            moved += deleteBtn->localScale().x != before;
        }
        return moved;
    };
    // More than half of the frames must move, which leaves room for frames where the scale happens
    // to stand still.
    EXPECT_GT(bouncedFrames(20), 10);
    deleteBtn->getComponent<Button>()->onClick(deleteBtn);
    EXPECT_FALSE(menu->inDeleteMode());
    // The bounce under way gets twelve frames to run out; after that not one frame may move the
    // button.
    frames(12);
    EXPECT_EQ(bouncedFrames(20), 0);
}

}  // namespace
}  // namespace wf::test
