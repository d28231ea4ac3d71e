// Level tabs: one per level with readers, coloured by position, and the taps on them.

#include <gtest/gtest.h>

#include <cmath>

#include "catalogue/data_tree.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/text.h"
#include "home/ui_icons_menu.h"
#include "home/ui_icons_menu_tabs.h"
#include "home_fixture.h"

namespace wf::test {
namespace {

// The fixture swaps in a catalogue whose root holds L1, Loose, L2, L3 and L4, so root positions
// and tab numbers part after the first level: root(2) is L2, but its tab is tab(1).
class TabsTest : public HomeTest {
  protected:
    void SetUp() override {
        withNetwork = false;
        build();
        frames(2);
        // "Loose" has no "/" in its id: a reader at the root, which gets no tab.
        {
            ReadersManifest manifest =
                *ReadersManifest::fromJsonText(catalogueText("1", {{"L1/A", "c1.png"},
                                                                   {"Loose", "c1.png"},
                                                                   {"L2/B", "c1.png"},
                                                                   {"L3/C", "c1.png"},
                                                                   {"L4/D", "c1.png"}}));
            menu->useCatalogue(manifest, buildDataTree(manifest));
        }
        tabs = menu->parts().menuTabs.get();
        bar = find("Home/iconsPanel/topBar/tabs");
    }
    const DataTree* root(int i) const {
        return menu->catalogueTree()->subItems[static_cast<size_t>(i)].get();
    }
    GameObject* tab(int k) const { return bar->child(k); }
    Color colour(int k) const { return tab(k)->getComponent<Image>()->color; }
    std::string label(int k) const { return tab(k)->getComponentInChildren<Text>()->text; }

    UIIconsMenuTabs* tabs = nullptr;
    GameObject* bar = nullptr;
};

TEST_F(TabsTest, SelectedTabTakesTheColourOfItsPosition) {
    const Color dim = UIIconsMenuTabs::UNSELECTED_COLOR;
    const auto& c = UIIconsMenuTabs::btnColors;
    // These channels are 241/256, 97/256 and 74/256, which a float holds exactly, so plain
    // equality is enough. The extra parentheses keep the macro from splitting the braces at their
    // commas.
    EXPECT_EQ(c[1], (Color{0.94140625f, 0.37890625f, 0.2890625f, 1}));
    // Root positions 0, 2, 3, 4 hold the levels; position 1 the loose reader.
    struct Case {
        int rootIdx, tabIdx;
        Color selected;
    };
    // The colour follows the root position, not the tab number, and wraps after three: position 3
    // takes c[0] and position 4 takes c[1]. Loose still uses up position 1, so L2 gets c[2].
    for (const Case& k : {Case{0, 0, c[0]}, Case{2, 1, c[2]}, Case{3, 2, c[0]}, Case{4, 3, c[1]}}) {
        SCOPED_TRACE(root(k.rootIdx)->name);
        menu->showMenuItems(root(k.rootIdx));
        ASSERT_EQ(bar->childCount(), 4);
        for (int t = 0; t < 4; ++t) {
            EXPECT_TRUE(tab(t)->activeSelf());
            EXPECT_EQ(colour(t), t == k.tabIdx ? k.selected : dim) << t;
        }
        EXPECT_EQ(label(0), "L1");
        EXPECT_EQ(label(1), "L2");
        EXPECT_EQ(label(3), "L4");
    }
}

TEST_F(TabsTest, TapShowsTheTabsLevelAndASecondTapOnlyBounces) {
    menu->showMenuItems(root(0));
    // Tab 2 is L3, which stands at root position 3 because Loose comes before it.
    tabs->onBtnClick(tab(2));
    EXPECT_EQ(menu->shownLevel(), root(3));
    EXPECT_EQ(tabs->targMenuItem, root(3));
    frames(10);

    // Cleared so that the missing log line below speaks of the second tap alone.
    log->clear();
    tabs->onBtnClick(tab(2));
    EXPECT_EQ(menu->shownLevel(), root(3));
    EXPECT_FALSE(log->contains("showMenuItems: "));
    // Two steps of 0.05 land inside the bounce; the ten after them must bring the scale back to 1.
    frames(2, 0.05);
    EXPECT_GT(std::abs(tab(2)->localScale().x - 1.f), 0.01f);  // bouncing
    frames(10, 0.05);
    EXPECT_NEAR(tab(2)->localScale().x, 1.f, 1e-5f);
}

TEST_F(TabsTest, TabsAreRebuiltOnlyWhenTheLevelChanges) {
    menu->showMenuItems(root(0));
    // White marks the unselected tab. A rebuild would paint it dim again, so white surviving the
    // second call shows that the tabs were left alone.
    tab(1)->getComponent<Image>()->color = Color{1, 1, 1, 1};
    menu->showMenuItems(root(0));
    EXPECT_EQ(colour(1), (Color{1, 1, 1, 1}));
}

}  // namespace
}  // namespace wf::test
