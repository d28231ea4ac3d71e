// The icon grid: statuses, the row layout, cell reuse, pop-in timing and cover loading.

#include <gtest/gtest.h>

#include "../engine/stepping_clock.h"
#include "catalogue/data_tree.h"
#include "engine/game_object.h"
#include "engine/input/button_focus.h"
#include "engine/layout_group.h"
#include "engine/scroll_rect.h"
#include "engine/text.h"
#include "home/reader_installs.h"
#include "home/ui_icons_menu.h"
#include "home/ui_menu_icon.h"
#include "home_fixture.h"

namespace wf::test {
namespace {

// A screen whose start-up found nothing to show (no network, no built-in catalogue), given a
// catalogue by hand, so each test fills the grid itself.
class GridTest : public HomeTest {
  protected:
    void SetUp() override {
        withNetwork = false;
        build();
        frames(2);
        ASSERT_FALSE(gridShown());
    }
    void useCatalogue(const std::vector<FixtureReader>& readers) {
        {
            ReadersManifest manifest = *ReadersManifest::fromJsonText(catalogueText("1", readers));
            menu->useCatalogue(manifest, buildDataTree(manifest));
        }
    }
    const DataTree* level(int i) const {
        return menu->catalogueTree()->subItems[static_cast<size_t>(i)].get();
    }
    void install(const std::string& folder, const std::optional<std::string>& storedVersion,
                 bool withSong = false) {
        writeFile(data(folder + "/files.txt"), "index.html\n");
        if (withSong)
            writeFile(data(folder + "/assets/pages/songs/song_as_sent/U01/P28/2/index.html"), "<html>");
        if (storedVersion) {
            ASSERT_TRUE(prefs->setString(folder, *storedVersion));
        }
    }
    int activeCells() const {
        int n = 0;
        for (int i = 0; i < gridContent()->childCount(); ++i)
            n += gridContent()->child(i)->activeSelf();
        return n;
    }
};

// Per reader: its status for each state of the screen.
struct StatusCase {
    const char* name;
    bool deleteMode;
    int kind;
    std::vector<int> expected;  // Downloading, NotInstalled, Current, Old, NoVersion
};

class GridStatusTest : public GridTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(GridStatusTest, StatusFollowsStorageVersionAndMode) {
    useCatalogue({{"L/Downloading", "c1.png", "2"},
                  {"L/NotInstalled", "c1.png", "2"},
                  {"L/Current", "c1.png", "2"},
                  {"L/Old", "c1.png", "2"},
                  {"L/NoVersion", "c1.png", "2"}});
    install("L/Current", "2", true);
    install("L/Old", "1");
    install("L/NoVersion", std::nullopt);
    // Without a network the installation fails at once and stays Downloading while its undo runs
    // over the next frames, long enough for this refill.
    menu->readerInstalls()->start({"L", "Downloading", &*level(0)->subItems[0]->readerData});
    ASSERT_EQ(menu->readerInstalls()->state("L/Downloading").phase, ReaderInstallState::Phase::Downloading);
    menu->setDeleteMode(GetParam().deleteMode);
    menu->LeftMenuClick(GetParam().kind);
    menu->showMenuItems(level(0));

    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(level(0)->subItems[static_cast<size_t>(i)]->name);
        UIMenuIcon* icon = cell(i);
        const int status = GetParam().expected[static_cast<size_t>(i)];
        EXPECT_EQ(icon->currentStatus, status);
        const bool badge = status == UIMenuIcon::STATUS_CANDOWNLOAD ||
                           status == UIMenuIcon::STATUS_CANUPDATE || status == UIMenuIcon::STATUS_CANDELETE;
        EXPECT_EQ(icon->iconState->gameObject()->activeSelf(), badge);
        if (status == UIMenuIcon::STATUS_CANDOWNLOAD) {
            EXPECT_EQ(icon->iconState->texture, icon->iconDownload);
        } else if (status == UIMenuIcon::STATUS_CANUPDATE) {
            EXPECT_EQ(icon->iconState->texture, icon->iconUpdate);
        } else if (status == UIMenuIcon::STATUS_CANDELETE) {
            EXPECT_EQ(icon->iconState->texture, icon->iconDelete);
        }
        EXPECT_EQ(icon->songBtns->activeSelf(), status == UIMenuIcon::STATUS_SHOWSONGBTNS);
        // Only the reader whose own song page exists offers it.
        EXPECT_EQ(icon->songBtnReader->activeSelf(), i == 2);
        EXPECT_EQ(icon->txtLabel->text, "");
    }
}

constexpr int DL = UIMenuIcon::STATUS_CANDOWNLOAD, UP = UIMenuIcon::STATUS_CANUPDATE,
              OK = UIMenuIcon::STATUS_DOWNLOADED, DEL = UIMenuIcon::STATUS_CANDELETE,
              SONGS = UIMenuIcon::STATUS_SHOWSONGBTNS;

INSTANTIATE_TEST_SUITE_P(Modes, GridStatusTest,
                         ::testing::Values(StatusCase{"Readers", false, 0, {OK, DL, OK, UP, UP}},
                                           StatusCase{"Flashcards", false, 1, {OK, DL, OK, UP, UP}},
                                           StatusCase{"Songs", false, 2, {OK, DL, SONGS, UP, UP}},
                                           StatusCase{"DeleteMode", true, 0, {OK, DL, DEL, DEL, DEL}},
                                           StatusCase{"DeleteModeSongs", true, 2, {OK, DL, DEL, DEL, DEL}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridTest, DisplayRowsPreferenceSetsRowsAndCellSize) {
    useCatalogue({{"L/A", "c1.png"}});
    auto* grid = gridContent()->getComponent<GridLayout>();
    for (const std::optional<int>& rows : std::vector<std::optional<int>>{std::nullopt, 1, 0, 3, 2}) {
        SCOPED_TRACE(rows ? std::to_string(*rows) : "absent");
        if (rows) {
            ASSERT_TRUE(prefs->setInt("displayRows", *rows));
        } else {
            ASSERT_TRUE(prefs->deleteKey("displayRows"));
        }
        menu->showMenuItems(level(0));
        const bool one = !rows || *rows == 1;
        EXPECT_EQ(grid->constraintCount, one ? 1 : 2);
        EXPECT_EQ(grid->cellSize, one ? (Vec2{510, 680}) : (Vec2{400, 500}));
    }
    menu->doubleRowsDisplay();
    EXPECT_EQ(prefs->getInt("displayRows", 0), 2);
    EXPECT_EQ(grid->constraintCount, 2);
    menu->singleRowDisplay();
    EXPECT_EQ(prefs->getInt("displayRows", 0), 1);
    EXPECT_EQ(grid->constraintCount, 1);
}

TEST_F(GridTest, SmallerLevelHidesSurplusCellsAndPopsInOneAfterAnother) {
    useCatalogue({{"Big/A", "c1.png"}, {"Big/B", "c1.png"}, {"Big/C", "c1.png"}, {"Small/D", "c1.png"}});
    menu->showMenuItems(level(0));
    frames(60);
    ASSERT_EQ(gridContent()->childCount(), 3);
    GameObject* firstCell = gridContent()->child(0);

    menu->showMenuItems(level(1));
    EXPECT_EQ(activeCells(), 1);
    EXPECT_EQ(gridContent()->childCount(), 3);  // reused, never destroyed
    EXPECT_EQ(gridContent()->child(0), firstCell);

    menu->showMenuItems(level(0));
    EXPECT_EQ(activeCells(), 3);
    // The previous fill's pop-ins were halted, so exactly one per cell is running.
    EXPECT_EQ(menu->stepFns->size(), 3u);
    std::vector<int> firstFrame(3, -1);
    for (int frame = 1; frame <= 10; ++frame) {
        frames(1, 0.03);
        for (int i = 0; i < 3; ++i)
            if (firstFrame[static_cast<size_t>(i)] < 0 &&
                gridContent()->child(i)->child(0)->localScale().x > 0)
                firstFrame[static_cast<size_t>(i)] = frame;
    }
    EXPECT_EQ(firstFrame, (std::vector<int>{1, 4, 7}));  // 0.1 s apart, in frames of 0.03 s
    EXPECT_EQ(menu->shownLevel(), level(0));
}

TEST_F(GridTest, CoversDecodeOncePerFileAndFaultyOnesShowThePlaceholder) {
    writeFile(data("Covers/c1.png"), pngBytes(UIMenuIcon::COVER_WIDTH, UIMenuIcon::COVER_HEIGHT, 10, 20, 30));
    writeFile(data("Covers/broken.png"), "not a picture");
    writeFile(data("secret.png"), pngBytes(4, 4, 1, 2, 3));
    useCatalogue({{"L/A", "c1.png"},
                  {"L/B", "c1.png"},
                  {"M/C", "missing.png"},
                  {"M/D", "broken.png"},
                  {"M/E", "../secret.png"}});
    menu->showMenuItems(level(0));
    EXPECT_EQ(cell(0)->coverImage->texture, UIMenuIcon::placeholderCover()) << "decoded off this frame";
    menu->showMenuItems(level(0));
    handOverCovers();
    menu->showMenuItems(level(0));
    EXPECT_EQ(log->count("Create thumbnail sprite w=637 h=905"), 1u);
    auto cover = cell(0)->coverImage->texture;
    ASSERT_TRUE(cover);
    EXPECT_EQ(cell(1)->coverImage->texture, cover);
    // At the size the largest cells draw it in a 1920 x 1080 window.
    EXPECT_EQ(cover->height, 644);
    EXPECT_EQ(cell(0)->coverImage->region, (Rect{0, 0, 453, 644}));

    // The reused cells must not go on showing A's and B's cover.
    menu->showMenuItems(level(1));
    handOverCovers();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cell(i)->coverImage->texture, UIMenuIcon::placeholderCover()) << i;
    EXPECT_TRUE(log->contains("Image file not found! : " + data("Covers/missing.png").string()));
    EXPECT_TRUE(log->contains("Cover cannot be decoded: " + data("Covers/broken.png").string()));
    EXPECT_TRUE(log->contains("Image file not found! : " + data("Covers/../secret.png").string()));
}

TEST_F(GridTest, CoversShownAreDecodedAgainSharperWhenTheWindowGrowsOrMovesToADenserDisplay) {
    // A level and a cover file of its own for each case, so that no case finds the last one's.
    for (const char* cover : {"c1.png", "c2.png"})
        writeFile(data(std::string("Covers/") + cover),
                  pngBytes(UIMenuIcon::COVER_WIDTH, UIMenuIcon::COVER_HEIGHT, 10, 20, 30));
    useCatalogue({{"L/A", "c1.png"}, {"L/B", "c1.png"}, {"M/C", "c2.png"}, {"M/D", "c2.png"}});
    const struct {
        const char* name;
        ScreenSize screen;
    } cases[] = {{"the window grows", {1920, 1080}}, {"same size, twice the device pixels", {960, 540, 2}}};
    for (int shown = 0; shown < 2; ++shown) {
        const auto& c = cases[shown];
        SCOPED_TRACE(c.name);
        facts.screen = {960, 540};
        menu->showMenuItems(level(shown));
        handOverCovers();
        const auto small = cell(0)->coverImage->texture;
        ASSERT_NE(small, UIMenuIcon::placeholderCover());
        EXPECT_EQ(small->height, 322);

        facts.screen = c.screen;
        frames(3);
        EXPECT_EQ(cell(0)->coverImage->texture, small) << "shown as it was until the sharper one comes";
        handOverCovers();
        for (int i = 0; i < 2; ++i) {
            const auto sharper = cell(i)->coverImage->texture;
            EXPECT_EQ(sharper->height, 644) << i;
            EXPECT_EQ(cell(i)->coverImage->region, (Rect{0, 0, 453, 644})) << i;
        }
    }
}

TEST_F(GridTest, ACellGetsTheCoverItWasLastAskedForAndAHiddenCellLetsGoOfItsCover) {
    writeFile(data("Covers/red.png"), pngBytes(8, 8, 255, 0, 0));
    writeFile(data("Covers/green.png"), pngBytes(8, 8, 0, 255, 0));
    useCatalogue({{"L/A", "red.png"}, {"L/B", "green.png"}, {"M/C", "green.png"}});
    menu->showMenuItems(level(0));
    menu->showMenuItems(level(1));  // cell 0 now wants green, before red has arrived
    handOverCovers();
    auto shown = cell(0)->coverImage->texture;
    ASSERT_NE(shown, UIMenuIcon::placeholderCover());
    ASSERT_FALSE(shown->premultiplied.empty());
    EXPECT_EQ(shown->premultiplied[0], 0xFF00FF00u) << "green, not the red it asked for first";
    EXPECT_EQ(cell(0)->coverImage->region, (Rect{0, 0, 8, 8})) << "cut to a picture smaller than a cover";
    EXPECT_EQ(cell(1)->coverImage->texture, UIMenuIcon::placeholderCover()) << "hidden cells hold no cover";

    menu->showMenuItems(level(0));
    EXPECT_NE(cell(0)->coverImage->texture, UIMenuIcon::placeholderCover()) << "kept covers show at once";
    EXPECT_EQ(cell(1)->coverImage->texture, shown);
}

std::vector<FixtureReader> readers(const std::string& level, int count, bool ownCovers = false) {
    std::vector<FixtureReader> out;
    for (int i = 0; i < count; ++i)
        out.push_back(
            {level + "/r" + std::to_string(i), ownCovers ? "c" + std::to_string(i) + ".png" : "c.png"});
    return out;
}

class LargeGridTest : public GridTest {
  protected:
    void SetUp() override {
        // 1/1024 s a reading (exact in binary) against the 0.004 s budget: five cells a frame.
        budgetClock = std::make_shared<SteppingClock>(1.0 / 1024);
        GridTest::SetUp();
    }
};

TEST_F(LargeGridTest, ALargeLevelIsFilledOverFramesAndKeepsItsEntrancesApart) {
    writeFile(data("Covers/c.png"), pngBytes(8, 8, 1, 2, 3));
    std::vector<FixtureReader> all = readers("L", 30);
    for (const FixtureReader& r : readers("M", 2))
        all.push_back(r);
    useCatalogue(all);
    // Inside a frame, as a tab's tap shows a level: the rest of that frame adds no cells.
    engine->post([this] { menu->showMenuItems(level(0)); });
    frames(1, 0.05);
    EXPECT_EQ(activeCells(), 5) << "one frame's budget";
    EXPECT_EQ(menu->shownLevel(), level(0));
    std::vector<int> entrance(30, -1);
    for (int frame = 1; frame <= 80; ++frame) {
        frames(1, 0.05);
        for (int i = 0; i < gridContent()->childCount() && i < 30; ++i)
            if (entrance[static_cast<size_t>(i)] < 0 && gridContent()->child(i)->child(0)->localScale().x > 0)
                entrance[static_cast<size_t>(i)] = frame;
    }
    EXPECT_EQ(activeCells(), 30);
    // 0.1 s apart from the first, to the frame: a cell made in a later frame counts its delay from
    // that frame's time.
    for (int i : {0, 1, 9, 20, 29})
        EXPECT_NEAR(entrance[static_cast<size_t>(i)], 2 * i, 1) << "cell " << i;
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(cell(i)->currentStatus, UIMenuIcon::STATUS_CANDOWNLOAD) << i;

    // A level shown while another is still being filled stops that fill.
    all = readers("L", 40);
    for (const FixtureReader& r : readers("M", 2))
        all.push_back(r);
    useCatalogue(all);
    menu->showMenuItems(level(0));
    frames(1);
    menu->showMenuItems(level(1));
    frames(20);
    EXPECT_EQ(activeCells(), 2);
    EXPECT_EQ(gridContent()->childCount(), 30) << "no cells made for the level no longer shown";
}

TEST_F(GridTest, OnlyCellsNearTheViewportHoldTheirCovers) {
    for (int i = 0; i < 40; ++i)
        writeFile(data("Covers/c" + std::to_string(i) + ".png"),
                  pngBytes(8, 8, static_cast<uint8_t>(i), 0, 0));
    useCatalogue(readers("L", 40, true));
    menu->showMenuItems(level(0));
    frames(1);
    handOverCovers();
    auto holdsCover = [&](int i) { return cell(i)->coverImage->texture != UIMenuIcon::placeholderCover(); };
    const size_t asked = log->count("Create thumbnail sprite w=637 h=905");
    EXPECT_GT(asked, 4u) << "the first screen and the next";
    EXPECT_LT(asked, 40u) << "not the far end of the level";
    EXPECT_TRUE(holdsCover(0));
    EXPECT_FALSE(holdsCover(39));
    // Once the layout has placed the cells, every cover the fill asked for is held by a cell: none
    // was decoded for a cell then found out of view, only to sit in the cache unseen.
    frames(2);
    handOverCovers();
    size_t holding = 0;
    for (int i = 0; i < 40; ++i)
        holding += holdsCover(i);
    EXPECT_EQ(log->count("Create thumbnail sprite w=637 h=905"), asked) << "no cover asked for once placed";
    EXPECT_EQ(holding, asked);

    menu->parts().gridScroll->setHorizontalNormalizedPosition(1);
    frames(1);
    frames(1);
    handOverCovers();
    EXPECT_TRUE(holdsCover(39)) << "scrolled into view";
    EXPECT_FALSE(holdsCover(0)) << "scrolled far out of view";
    EXPECT_FALSE(cell(0)->onScreen());
}

TEST_F(GridTest, ArrowKeysWalkTheCoversScrollingEachIntoViewAndLeaveTheGridAtItsEnds) {
    useCatalogue(readers("L", 40, true));
    menu->showMenuItems(level(0));
    // The start's splash, which takes every press while it plays, has gone.
    find("Home/Splash")->setActive(false);
    frames(3);
    ButtonFocus focus(*engine);
    focus.setFocused(cell(0)->gameObject());
    ASSERT_EQ(focus.focused(), cell(0)->gameObject());
    for (int i = 1; i < 40; ++i) {
        focus.moveToward(FocusDirection::Right);
        ASSERT_EQ(focus.focused(), cell(i)->gameObject()) << "step " << i;
    }
    frames(2);
    EXPECT_TRUE(cell(39)->onScreen());
    EXPECT_FALSE(cell(0)->onScreen());
    focus.moveToward(FocusDirection::Right);
    EXPECT_EQ(focus.focused(), cell(39)->gameObject()) << "nothing beyond the last cover";
    // Back along the row to its first cover, though the left menu's arrow lies over the view's
    // left edge, nearer than the next cover past it.
    for (int i = 0; i < 39; ++i)
        focus.moveToward(FocusDirection::Left);
    EXPECT_EQ(focus.focused(), cell(0)->gameObject());
    frames(2);
    EXPECT_TRUE(cell(0)->onScreen());

    // A row has nothing above or before its first cover: those arrows leave the grid.
    focus.moveToward(FocusDirection::Up);
    ASSERT_NE(focus.focused(), nullptr);
    EXPECT_FALSE(gridContent()->isAncestorOf(focus.focused())) << focus.focused()->name();
    focus.setFocused(cell(0)->gameObject());
    focus.moveToward(FocusDirection::Left);
    ASSERT_NE(focus.focused(), nullptr);
    EXPECT_TRUE(find("Home/leftPanel")->isAncestorOf(focus.focused())) << focus.focused()->name();
}

}  // namespace
}  // namespace wf::test
