// The left menu: opening and closing with their timings, captions by screen shape, kind choice.

#include <gtest/gtest.h>

#include "catalogue/data_tree.h"
#include "engine/game_object.h"
#include "engine/text.h"
#include "home/ui_icons_menu.h"
#include "home_fixture.h"

namespace wf::test {
namespace {

class LeftMenuTest : public HomeTest {
  protected:
    void SetUp() override {
        // The menu needs nothing from a server, so requests are left to fail at once and start-up
        // does not depend on one.
        withNetwork = false;
        build();
        frames(2);
        panel = menu->parts().leftPanel.get();
        icons = menu->parts().iconsPanel.get();
    }
    float panelWidth() const { return panel->rect().size.x; }
    // The scale shows how far a child's pop-in has come: 0 is hidden, 1 is fully shown.
    float child(int i) const { return panel->child(i)->localScale().x; }
    // Frames of 0.05 s until `done`, at most `limit`; the number of frames it took.
    int framesUntil(const std::function<bool()>& done, int limit = 200) {
        // A frame runs before the first check, so success is at least 1 and callers test for more
        // than 0. The default limit of 200 frames is 10 s of scene time.
        for (int n = 1; n <= limit; ++n) {
            frames(1, 0.05);
            if (done())
                return n;
        }
        return -1;
    }

    GameObject* panel = nullptr;
    GameObject* icons = nullptr;
};

TEST_F(LeftMenuTest, OpensAtOnceWithStaggeredPopInsAndClosesAfterHalfASecond) {
    menu->showLeftMenu();
    // The rotation is set at once and gives the direction: -90 for opening, 90 for closing.
    // leftMenuShown() follows only when the effect is over.
    EXPECT_EQ(panel->child(1)->localRotation(), -90);
    EXPECT_FALSE(menu->leftMenuShown());
    // Child i pops in after i x 0.1 + 0.1 s: child 2 at 0.3 s, child 3 at 0.4 s (frames of 0.07 s
    // end at 0.28, 0.35, 0.42).
    frames(4, 0.07);
    EXPECT_EQ(child(2), 0);
    frames(1, 0.07);
    EXPECT_GT(child(2), 0);
    EXPECT_EQ(child(3), 0);
    frames(1, 0.07);
    EXPECT_GT(child(3), 0);
    ASSERT_GT(framesUntil([&] { return menu->leftMenuShown(); }), 0);
    EXPECT_EQ(panelWidth(), 280);
    // The icons panel takes what is left of the 1920 wide screen that TestAppFacts reports.
    EXPECT_EQ(icons->rect().size.x, 1920 - 280);
    // Three seconds are enough for child 9, whose pop-in starts at 9 x 0.1 + 0.1 = 1.0 s.
    frames(60, 0.05);
    EXPECT_EQ(child(9), 1);

    menu->hideLeftMenu();
    EXPECT_EQ(panel->child(1)->localRotation(), 90);
    // Nine frames make 0.45 s, just short of that wait.
    frames(9, 0.05);  // the width waits half a second
    EXPECT_EQ(panelWidth(), 280);
    EXPECT_GT(framesUntil([&] { return !menu->leftMenuShown(); }), 0);
    EXPECT_EQ(panelWidth(), 0);
    EXPECT_EQ(icons->rect().size.x, 1920);
    frames(20, 0.05);
    EXPECT_EQ(child(2), 0);
}

TEST_F(LeftMenuTest, ToggleGoesByTheStateBeforeTheEffectsEnd) {
    menu->toggleLeftMenu();  // closed: opens
    frames(2, 0.05);
    menu->toggleLeftMenu();  // still opening, so it opens again rather than closing
    EXPECT_EQ(panel->child(1)->localRotation(), -90);
    ASSERT_GT(framesUntil([&] { return menu->leftMenuShown(); }), 0);
    // The menu now counts as shown, so this same call closes it.
    menu->toggleLeftMenu();
    EXPECT_EQ(panel->child(1)->localRotation(), 90);
    EXPECT_GT(framesUntil([&] { return !menu->leftMenuShown(); }), 0);
}

TEST_F(LeftMenuTest, CaptionsShowOnlyUpToAnAspectOf1_7) {
    ASSERT_EQ(menu->parts().leftPanelBtnLabels.size(), 3u);
    // 16/9 is about 1.78 and so too wide, while 1.7 itself still shows the captions. The order
    // goes from hidden to shown and back, so one menu has to switch them both ways.
    for (const auto& [aspect, shown] : std::vector<std::pair<float, bool>>{
             {16.f / 9.f, false}, {4.f / 3.f, true}, {1.6f, true}, {2.1f, false}, {1.7f, true}}) {
        SCOPED_TRACE(aspect);
        menu->parts().cam->setAspect(aspect);
        menu->showLeftMenu();
        for (const auto& label : menu->parts().leftPanelBtnLabels)
            EXPECT_EQ(label->gameObject()->activeSelf(), shown);
    }
}

TEST_F(LeftMenuTest, ChoosingAKindRefillsOnlyWhenItChanges) {
    {
        // The local manifest ends with this block, so the steps below work from what the menu
        // itself holds.
        ReadersManifest manifest = *ReadersManifest::fromJsonText(catalogueText("1", {{"L/A", "c1.png"}}));
        menu->useCatalogue(manifest, buildDataTree(manifest));
    }
    menu->showMenuItems(menu->catalogueTree()->subItems[0].get());
    // Lets the effects of the first fill end, so the children counted below are the panel's own.
    frames(50, 0.05);
    GameObject* highlight = panel->child(6);
    GameObject* flashcards = panel->child(4);

    // Drops the messages of the fill above; the two absence checks would otherwise find them.
    log->clear();
    menu->LeftMenuClick(CONTENT_READERS);  // already the kind shown
    // Child 6 is the highlight, and it sits 80 by 80 from the icon of the chosen kind: child 3 for
    // readers, child 4 for flashcards.
    EXPECT_EQ(highlight->localPosition(), panel->child(3)->localPosition() + (Vec3{80, 80, 0}));
    EXPECT_EQ(highlight->localScale().x, 0);  // its pop-in has begun
    EXPECT_EQ(menu->parts().statusIndicator->texture, menu->parts().statusIcons[0]);
    EXPECT_FALSE(log->contains("isShowing = "));
    EXPECT_FALSE(log->contains("showMenuItems: "));
    // Taken after the click but before any frame, so the burst's copies are not in it yet.
    const int children = panel->childCount();
    frames(3, 0.05);
    EXPECT_EQ(panel->childCount(), children + 3);  // the star burst's copies
    frames(40, 0.05);
    EXPECT_EQ(panel->childCount(), children);

    menu->LeftMenuClick(CONTENT_FLASHCARDS);
    EXPECT_EQ(highlight->localPosition(), flashcards->localPosition() + (Vec3{80, 80, 0}));
    EXPECT_EQ(menu->contentKind(), CONTENT_FLASHCARDS);
    EXPECT_EQ(menu->parts().statusIndicator->texture, menu->parts().statusIcons[1]);
    // A real change of kind fills the grid again, which shows in the two messages that were absent
    // above.
    EXPECT_TRUE(log->contains("isShowing = 1"));
    EXPECT_TRUE(log->contains("showMenuItems: L"));
}

}  // namespace
}  // namespace wf::test
