/*
 * Copies a template object with instantiate() and checks that the copy is complete and
 * independent. The template has two children, one of them inactive, and a component whose
 * references point both into and out of the copied subtree. References to anything copied are
 * redirected to its copy, and the others are kept. Active behaviours in the copy wake during the
 * call and start at the next tick.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/components.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "recorder.h"

namespace wf {
namespace {

using test::Recorder;
using ::testing::ElementsAre;

// Holds references of every kind: to its own object, to a child, to a component inside, to an
// object outside the copied subtree.
class Wiring : public Cloneable<Wiring, Behaviour> {
  public:
    Ref<GameObject> self;
    Ref<GameObject> label;
    Ref<Text> labelText;
    Ref<GameObject> outside;
    std::vector<Ref<GameObject>> list;
    int counter = 0;

    // Offers each reference to the visitor, which lets instantiate() redirect it in a copy. A
    // reference added to this class has to be listed here too; a plain value such as counter is
    // copied without it.
    void visitRefs(RefVisitor& v) override {
        v(self);
        v(label);
        v(labelText);
        v(outside);
        v(list);
    }
};

class InstantiateTest : public ::testing::Test {
  protected:
    std::vector<std::string> journal;  // outlives the engine, whose teardown writes to it
    Engine engine{std::make_shared<ManualClock>(), 1};
    GameObject* shared = engine.createObject("shared");
    GameObject* tmpl = engine.createObject("cell");
    // Creation order makes the label child 0 and the badge child 1; the tests find their copies by
    // these indices.
    GameObject* label = tmpl->createChild("label");
    GameObject* badge = tmpl->createChild("badge");
    Wiring* wiring = tmpl->addComponent<Wiring>();

    void SetUp() override {
        label->addComponent<Text>()->text = "Cat on a mat";
        badge->setActive(false);
        tmpl->setLocalScale({0, 0, 1});
        tmpl->setLocalRotation(15);
        tmpl->rect().centreIn({400, 500}, {10, 20});
        wiring->self = tmpl;
        wiring->label = label;
        wiring->labelText = label->getComponent<Text>();
        wiring->outside = shared;
        wiring->list = {label, shared};
        wiring->counter = 7;
    }
};

TEST_F(InstantiateTest, CopyKeepsTheCurrentState) {
    // Changed after SetUp(), to show that the copy takes the live state.
    label->getComponent<Text>()->text = "Changed before copying";
    GameObject* copy = instantiate(tmpl, shared);

    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent(), shared);
    EXPECT_EQ(copy->name(), "cell");
    EXPECT_EQ(copy->localScale(), (Vec3{0, 0, 1})) << "a zeroed scale is copied, not reset";
    EXPECT_EQ(copy->localRotation(), 15);
    EXPECT_EQ(copy->rect().size, (Vec2{400, 500}));
    EXPECT_EQ(copy->rect().anchoredPosition, (Vec2{10, 20}));
    ASSERT_EQ(copy->childCount(), 2);
    EXPECT_FALSE(copy->child(1)->activeSelf()) << "an inactive child stays inactive";
    EXPECT_EQ(copy->child(0)->getComponent<Text>()->text, "Changed before copying");
    EXPECT_EQ(copy->getComponent<Wiring>()->counter, 7);
    // Equal text is not enough: with a shared Text, a later change to one would show in both.
    EXPECT_NE(copy->child(0)->getComponent<Text>(), label->getComponent<Text>());
}

TEST_F(InstantiateTest, RefsInsideTheCopyAreRemappedAndOutsideOnesKept) {
    GameObject* copy = instantiate(tmpl, nullptr);
    auto* w = copy->getComponent<Wiring>();

    EXPECT_EQ(w->self.get(), copy);
    EXPECT_EQ(w->label.get(), copy->child(0));
    EXPECT_EQ(w->labelText.get(), copy->child(0)->getComponent<Text>());
    EXPECT_EQ(w->outside.get(), shared);
    ASSERT_EQ(w->list.size(), 2u);
    EXPECT_EQ(w->list[0].get(), copy->child(0));
    EXPECT_EQ(w->list[1].get(), shared);
    // The original is untouched.
    EXPECT_EQ(wiring->label.get(), label);
    EXPECT_EQ(wiring->self.get(), tmpl);
}

TEST_F(InstantiateTest, CopiedButtonHandsTheCopyToItsHandler) {
    std::vector<GameObject*> pressed;
    // The handler is copied along with the button and captures no object, so only its argument
    // tells the two apart: each button passes the object it sits on.
    tmpl->addComponent<Button>()->onClick = [&](GameObject* o) { pressed.push_back(o); };
    GameObject* copy = instantiate(tmpl, nullptr);
    copy->getComponent<Button>()->click();
    tmpl->getComponent<Button>()->click();
    EXPECT_THAT(pressed, ElementsAre(copy, tmpl));
}

TEST_F(InstantiateTest, CopiedBehavioursStartTheirOwnLifecycleOnceTheCopyIsComplete) {
    auto* r = tmpl->addComponent<Recorder>(&journal);
    badge->addComponent<Recorder>(&journal);
    std::string childSeenAtAwake;
    // The original starts in this tick, before onStart is set, so only the copy's start can fill
    // in childSeenAtAwake.
    engine.tick(0.1);
    r->onStart = [&](Recorder& self) { childSeenAtAwake = self.gameObject()->child(0)->name(); };
    journal.clear();

    instantiate(tmpl, nullptr);
    EXPECT_THAT(journal, ElementsAre("cell.awake", "cell.onEnable"))
        << "the inactive badge's copy stays asleep";
    journal.clear();
    engine.tick(0.1);
    // The single start is the copy's. The two updates come from the original and the copy, which
    // share a name.
    EXPECT_THAT(journal, ElementsAre("cell.start", "cell.update", "cell.update"));
    EXPECT_EQ(childSeenAtAwake, "label");
}

TEST_F(InstantiateTest, CopyingIntoItsOwnSubtreeTerminates) {
    // The new parent lies inside the subtree being copied. That the copied label has no children
    // shows that the copy did not take itself in.
    GameObject* copy = instantiate(tmpl, label);
    EXPECT_EQ(copy->parent(), label);
    EXPECT_EQ(copy->childCount(), 2);
    EXPECT_EQ(copy->child(0)->childCount(), 0);
}

TEST_F(InstantiateTest, DestroyedOriginalGivesNothing) {
    engine.destroy(tmpl);
    // No tick has run since destroy(), so the original must count as gone from that call on.
    EXPECT_EQ(instantiate(tmpl, nullptr), nullptr);
    EXPECT_EQ(instantiate(nullptr, nullptr), nullptr);
}

}  // namespace
}  // namespace wf
