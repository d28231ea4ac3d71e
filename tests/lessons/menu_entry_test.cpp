// The entry widget on its own: binding a node, the scale step, the press animation and the level
// filter's delays.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/text.h"
#include "engine/time.h"
#include "lessons/menu_item.h"
#include "lessons/ui_menu_entry.h"

namespace wf {
namespace {

// The fixture builds a small tree by hand and an engine on a manual clock, so a test moves time
// only through frames(). makeEntry() wires an entry to its visual parts, at() finds a node, and
// initialize() joins the two; animation tests then tick the engine and read the scale. The nodes
// cover a level with three children, groups with a single child, a name holding an escaped slash,
// and a top-level leaf.
class MenuEntryTest : public ::testing::Test {
  protected:
    MenuEntryTest() {
        root.add("Level 1/Readers 1-9/Sam’s Cat/index.html");
        root.add("Level 1/One/Only/index.html");
        root.add("Level 1/A-2FB/x/index.html");
        root.add("Songs/index.html");
    }

    // An entry object shaped as the scene's: visual part first, with icon, label and count.
    UIMenuEntry* makeEntry() {
        GameObject* obj = engine.createObject("entry");
        GameObject* visual = obj->createChild("visual");
        auto* entry = obj->addComponent<UIMenuEntry>();
        entry->iconState = visual->createChild("icon")->addComponent<Image>();
        entry->txtLabel = visual->createChild("label")->addComponent<Text>();
        entry->txtSubtopics = visual->createChild("count")->addComponent<Text>();
        // The three icons have to be in place before initialize(), which picks one of them for the
        // node it binds.
        entry->iconMinimize = closed;
        entry->iconMaximize = open;
        entry->iconContent = page;
        return entry;
    }
    // Walks down from the root one name at a time. Names are the stored ones, so "A-2FB" and not
    // "A/B", and every name before the last has to exist because the next look-up goes through its
    // result.
    MenuItem* at(const std::vector<const char*>& names) {
        MenuItem* item = &root;
        for (const char* n : names)
            item = item->findSubItem(n);
        return item;
    }
    void frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i)
            engine.tick(dt);
    }

    // Members are built in the order written, so the clock has to stand above the engine that
    // takes it.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Engine engine{clock, 3};
    MenuItem root{"Wrenfold"};
    // Three separate objects, so comparing pointers tells which icon an entry shows.
    std::shared_ptr<Texture> closed = std::make_shared<Texture>();
    std::shared_ptr<Texture> open = std::make_shared<Texture>();
    std::shared_ptr<Texture> page = std::make_shared<Texture>();
};

TEST_F(MenuEntryTest, BindingShowsTheNameTheCountAndTheStateIcon) {
    struct Case {
        std::vector<const char*> node;
        std::string label;
        bool countShown;
        std::string count;
        const Texture* icon;
    };
    const Case cases[] = {
        {{"Level 1"}, "Level 1", true, "3 items", closed.get()},
        // One child still reads "items".
        {{"Level 1", "One"}, "One", true, "1 items", closed.get()},
        // "-2F" stands for "/" in a name; the entry shows the slash.
        {{"Level 1", "A-2FB"}, "A/B", true, "1 items", closed.get()},
        {{"Songs"}, "Songs", false, "", page.get()},
    };
    for (const Case& c : cases) {
        UIMenuEntry* entry = makeEntry();
        MenuItem* item = at(c.node);
        SCOPED_TRACE(item->toString());
        // Switched off first, so that the check after the binding shows that initialize() turns
        // the object on.
        entry->gameObject()->setActive(false);
        entry->initialize(item);
        EXPECT_TRUE(entry->gameObject()->activeSelf());
        // Binding also writes to the node: it then leads back to its entry and to the entry's
        // object.
        EXPECT_EQ(item->uiMenuEntry.get(), entry);
        EXPECT_EQ(item->container.get(), entry->gameObject());
        EXPECT_EQ(entry->txtLabel->text, c.label);
        EXPECT_EQ(entry->txtSubtopics->gameObject()->activeSelf(), c.countShown);
        if (c.countShown) {
            EXPECT_EQ(entry->txtSubtopics->text, c.count);
        }
        EXPECT_EQ(entry->iconState->texture.get(), c.icon);
    }
    UIMenuEntry* entry = makeEntry();
    entry->initialize(at({"Level 1"}));
    entry->setIconMaximize();
    EXPECT_EQ(entry->iconState->texture, open);
    entry->setIconMinimize();
    EXPECT_EQ(entry->iconState->texture, closed);
}

// The colour index is a static counter that other tests in the same run advance too, so the test
// counts from the value it finds. With six colours, the entries at k = 6 and 7 get those of k = 0
// and 1 again, while the counter itself runs on to first + 8 without wrapping.
TEST_F(MenuEntryTest, ColoursRunOnAcrossEveryEntryBound) {
    const int first = UIMenuEntry::colorIdx;
    for (int k = 0; k < 8; ++k) {
        UIMenuEntry* entry = makeEntry();
        // Branch and leaf take turns, which shows that the colour follows the order of binding and
        // not the kind of node.
        entry->initialize(k % 2 ? at({"Songs"}) : at({"Level 1"}));
        EXPECT_EQ(entry->iconState->color, UIMenuEntry::btnColors[static_cast<size_t>((first + k) % 6)]) << k;
    }
    EXPECT_EQ(UIMenuEntry::colorIdx, first + 8);
    // The channels are divided by 256, not 255. That division is exact in a float, so the colours
    // can be compared for equality.
    EXPECT_EQ(UIMenuEntry::btnColors[2], (Color{91 / 256.f, 171 / 256.f, 52 / 256.f, 1}));
    EXPECT_EQ(UIMenuEntry::btnColors[5], (Color{175 / 256.f, 174 / 256.f, 32 / 256.f, 1}));
}

TEST_F(MenuEntryTest, ScaleMovesFivePerSecondAfterItsDelayAndHidesWhenShrunk) {
    UIMenuEntry* entry = makeEntry();
    entry->initialize(at({"Songs"}));
    GameObject* visual = entry->visualPart();
    entry->UIAnimExpand(0.09f);
    // Five frames make 0.083 s, still short of 0.09; the sixth reaches 0.1 s.
    frames(6);  // the delay runs out in the sixth frame, which does not move yet
    EXPECT_EQ(entry->sc, (Vec2{0, 0.5f}));
    frames(1);
    EXPECT_NEAR(entry->sc.x, 5.f / 60, 1e-6);
    EXPECT_NEAR(entry->sc.y, 0.5f + 5.f / 60, 1e-6);
    // With the frame before, that makes twelve steps of 5/60, just enough to take x from 0 to 1. y
    // needs only six and then stays at 1 instead of overshooting.
    frames(11);  // 0.2 s in all from (0, 0.5) to (1, 1)
    EXPECT_NEAR(entry->sc.x, 1, 1e-5);
    EXPECT_NEAR(entry->sc.y, 1, 1e-5);
    EXPECT_TRUE(visual->activeSelf());
    EXPECT_NEAR(visual->localScale().x, 1, 1e-5);

    entry->UIAnimRetract(0);
    // Twelve steps lead from 1 to 0, and one frame is left over. The scale must end on exactly
    // zero, with z still 1.
    frames(13);
    EXPECT_EQ(entry->sc, (Vec2{0, 0}));
    EXPECT_FALSE(visual->activeSelf());
    EXPECT_EQ(visual->localScale(), (Vec3{0, 0, 1}));

    // At 1/60 s the step is 5/60, so an entry hides once its scale is at most (5/60)^2 long.
    struct Case {
        Vec2 sc;
        bool shown;
    };
    // The limit is about 0.00694. (0.005, 0.005) is 0.00707 long and shows, (0.0048, 0.0048) is
    // 0.00679 long and hides. The visual part is hidden when the loop starts, so the first case
    // also proves that it comes back.
    for (const Case& c : {Case{{0.005f, 0.005f}, true}, Case{{0.0048f, 0.0048f}, false},
                          Case{{0.0069f, 0}, false}, Case{{0.0070f, 0}, true}}) {
        // Scale and target are set alike so that the frame moves nothing and judges just this
        // length.
        entry->sc = entry->targSc = c.sc;
        frames(1);
        EXPECT_EQ(visual->activeSelf(), c.shown) << c.sc.x << "," << c.sc.y;
    }
}

TEST_F(MenuEntryTest, PressSquashesThenCallsBackAfterTwoTenths) {
    UIMenuEntry* entry = makeEntry();
    entry->initialize(at({"Level 1"}));
    // Puts the entry at full size at once, without playing the growth first.
    entry->sc = {1, 1};
    int calls = 0;
    entry->playClickedAnim([&] { ++calls; });
    EXPECT_EQ(entry->targSc, (Vec2{1.1f, 0.9f}));
    // Each axis has 0.1 to go at 5/60 a frame, so the squash is complete after two frames and
    // holds until 0.1 s.
    frames(5);
    EXPECT_EQ(entry->targSc, (Vec2{1.1f, 0.9f}));
    EXPECT_NEAR(entry->sc.x, 1.1f, 1e-5);
    EXPECT_NEAR(entry->sc.y, 0.9f, 1e-5);
    frames(1);  // 0.1 s
    EXPECT_EQ(entry->targSc, (Vec2{1, 1}));
    frames(5);
    EXPECT_EQ(calls, 0);
    frames(1);  // 0.2 s after the press
    EXPECT_EQ(calls, 1);
    // Further frames show that the callback runs once per press and that the scale settles back at
    // 1.
    frames(20);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(entry->sc.x, 1, 1e-5);

    // The wait ends with the entry: a destroyed entry never calls back.
    entry->playClickedAnim([&] { ++calls; });
    engine.destroy(entry->gameObject());
    // A third of a second, well past the 0.2 s at which the callback would have been due.
    frames(20);
    EXPECT_EQ(calls, 1);
}

TEST_F(MenuEntryTest, LevelFilterGrowsTheLevelOnShowOneAfterAnotherAndShrinksTheRest) {
    UIMenuEntry* rootEntry = makeEntry();
    rootEntry->initialize(&root);
    UIMenuEntry* level1 = makeEntry();
    level1->initialize(at({"Level 1"}));
    UIMenuEntry* songs = makeEntry();
    songs->initialize(at({"Songs"}));
    std::vector<UIMenuEntry*> groups;
    // Entries are made in the order of the children, so the index in groups is also the child's
    // position, on which the delays depend.
    for (const auto& child : at({"Level 1"})->subItems) {
        groups.push_back(makeEntry());
        groups.back()->initialize(child.get());
    }

    // The level is named by the node's path text, as toString() gives it. Children of that node
    // grow; the level itself and its sibling Songs shrink.
    rootEntry->showOnlyCurrentLevelMenuItems("Wrenfold > Level 1", 0.5f);
    EXPECT_EQ(rootEntry->targSc, (Vec2{1, 1}));  // the root always grows
    EXPECT_EQ(level1->targSc, (Vec2{0, 0}));
    EXPECT_FLOAT_EQ(level1->scDelay, 0.5f);
    EXPECT_EQ(songs->targSc, (Vec2{0, 0}));
    // Songs is the root's second child, so it waits one position longer: 0.5 + 0.05 = 0.55 s.
    EXPECT_FLOAT_EQ(songs->scDelay, 0.5f + 1 / 20.f);
    for (size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(groups[i]->targSc, (Vec2{1, 1})) << i;
        // Delays add up along the tree: Level 1's delay, then 0.05 s per position.
        EXPECT_FLOAT_EQ(groups[i]->scDelay, 0.5f + static_cast<float>(i) / 20.f) << i;
    }

    // An entry destroyed with its level is skipped.
    engine.destroy(groups[1]->gameObject());
    // Back at the root, Level 1 grows and its groups shrink. The destroyed group still counts as a
    // position: the third one waits 2 * 0.05 = 0.1 s, not 0.05. groups[1] is not read again.
    rootEntry->showOnlyCurrentLevelMenuItems("Wrenfold", 0);
    EXPECT_EQ(level1->targSc, (Vec2{1, 1}));
    EXPECT_EQ(groups[0]->targSc, (Vec2{0, 0}));
    EXPECT_FLOAT_EQ(groups[2]->scDelay, 2 / 20.f);
}

}  // namespace
}  // namespace wf
