/*
 * Checks when behaviours get their lifecycle callbacks as objects are created, activated,
 * reparented and destroyed, and also covers hierarchy lookups, sibling order and queued clicks.
 * The tests build small trees under the engine root and move time forward by calling tick. Where
 * callbacks matter, Recorder behaviours append "<object>.<event>" to one shared journal, which is
 * compared as a whole and in order. Attaching a Recorder can already write entries, so tests clear
 * the journal once setup is done if only later events count.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/components.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "recorder.h"

namespace wf {
namespace {

using test::Recorder;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class LifecycleTest : public ::testing::Test {
  protected:
    // Declared before the engine: its teardown still writes to the journal.
    std::vector<std::string> journal;
    // Must stay above the engine: members are initialised in declaration order and the engine's
    // initialiser reads this one.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Engine engine{clock, 1};

    // On an active object this call itself journals awake and onEnable; below an inactive one it
    // journals nothing yet.
    Recorder* add(GameObject* obj) { return obj->addComponent<Recorder>(&journal); }
};

TEST_F(LifecycleTest, OrderOfCallbacksOverTheFirstFrames) {
    GameObject* a = engine.createObject("a");
    add(a);
    // Both entries exist before any tick, so awake and onEnable run inside addComponent, while
    // start waits for the first frame.
    EXPECT_THAT(journal, ElementsAre("a.awake", "a.onEnable"));
    journal.clear();
    engine.tick(0.1);
    engine.tick(0.1);
    EXPECT_THAT(journal, ElementsAre("a.start", "a.update", "a.update"));
}

TEST_F(LifecycleTest, StartOfAllBeforeAnyUpdateInCreationOrder) {
    GameObject* parent = engine.createObject("p");
    GameObject* child = parent->createChild("c");
    // The child gets its Recorder first although its object is the younger one. The expected c
    // before p therefore follows the creation of the behaviours, not the tree.
    add(child);
    add(parent);
    journal.clear();
    engine.tick(0.1);
    EXPECT_THAT(journal, ElementsAre("c.start", "p.start", "c.update", "p.update"));
}

TEST_F(LifecycleTest, InactiveObjectsSleepUntilActivated) {
    GameObject* parent = engine.createObject("p");
    parent->setActive(false);
    GameObject* child = parent->createChild("c");
    Recorder* r = add(child);
    engine.tick(0.1);
    EXPECT_THAT(journal, IsEmpty()) << "no awake, no update below an inactive parent";
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());

    parent->setActive(true);
    // The callbacks held back at attach time are delivered inside setActive, without waiting for a
    // tick.
    EXPECT_THAT(journal, ElementsAre("c.awake", "c.onEnable"));
    engine.tick(0.1);
    EXPECT_EQ(r->updates, 1);

    journal.clear();
    parent->setActive(false);
    engine.tick(0.1);
    engine.tick(0.1);
    EXPECT_EQ(r->updates, 1);
    parent->setActive(true);
    engine.tick(0.1);
    // The two ticks while inactive leave no entry, and the single update comes from the tick after
    // reactivation.
    EXPECT_THAT(journal, ElementsAre("c.onDisable", "c.onEnable", "c.update")) << "awake and start run once";
}

TEST_F(LifecycleTest, ActivationReachesOnlyChildrenThatAreActiveThemselves) {
    GameObject* top = engine.createObject("top");
    GameObject* on = top->createChild("on");
    GameObject* off = top->createChild("off");
    GameObject* deep = on->createChild("deep");
    // Switched off before its Recorder is attached, so that behaviour has not been awoken when the
    // last step activates it.
    off->setActive(false);
    add(on);
    add(off);
    add(deep);
    journal.clear();

    top->setActive(false);
    // The parent is told before its child. The object "off" stays silent because it was already
    // inactive by its own flag.
    EXPECT_THAT(journal, ElementsAre("on.onDisable", "deep.onDisable"));
    EXPECT_FALSE(deep->activeInHierarchy());
    journal.clear();
    top->setActive(true);
    EXPECT_THAT(journal, ElementsAre("on.onEnable", "deep.onEnable"));
    journal.clear();
    off->setActive(true);
    EXPECT_THAT(journal, ElementsAre("off.awake", "off.onEnable"));
}

TEST_F(LifecycleTest, ReparentingUnderAnInactiveObjectDisables) {
    GameObject* sleeping = engine.createObject("sleeping");
    sleeping->setActive(false);
    GameObject* a = engine.createObject("a");
    add(a);
    journal.clear();
    a->setParent(sleeping);
    EXPECT_THAT(journal, ElementsAre("a.onDisable"));
    EXPECT_EQ(sleeping->child(0), a);
    // Only "sleeping" is left under the root, as the move took "a" out of the root's child list.
    EXPECT_EQ(engine.root()->childCount(), 1);
}

TEST_F(LifecycleTest, LookupsSkipInactiveObjectsUnlessAsked) {
    GameObject* panel = engine.createObject("panel");
    GameObject* page = panel->createChild("page");
    GameObject* title = page->createChild("title");
    auto* inner = title->addComponent<Button>();
    page->setActive(false);
    // Neither panel nor title is switched off itself; the inactive page between them is enough to
    // hide the button.
    EXPECT_EQ(panel->getComponentInChildren<Button>(), nullptr);
    EXPECT_EQ(panel->getComponentInChildren<Button>(true), inner);
    EXPECT_TRUE(panel->getComponentsInChildren<Button>().empty());
    auto* own = panel->addComponent<Button>();
    EXPECT_EQ(panel->getComponentInChildren<Button>(true), own) << "the object itself comes first";
    // The upward search begins at the object itself and here finds a button on an object that is
    // inactive through its parent.
    EXPECT_EQ(title->getComponentInParent<Button>(), inner);
    EXPECT_EQ(panel->findChild("page/title"), title);
    EXPECT_EQ(panel->findChild("page/nothing"), nullptr);
    EXPECT_EQ(panel->findChild("title"), nullptr) << "only direct children by plain name";
}

TEST_F(LifecycleTest, SiblingOrderCanBeChanged) {
    GameObject* a = engine.createObject("a");
    GameObject* b = engine.createObject("b");
    GameObject* c = engine.createObject("c");
    // The order goes from a, b, c to c, a, b, which puts a at index 1.
    c->setSiblingIndex(0);
    EXPECT_EQ(engine.root()->child(0), c);
    EXPECT_EQ(a->siblingIndex(), 1);
    c->setParent(nullptr);  // same parent, no index: moves to the end
    EXPECT_EQ(c->siblingIndex(), 2);
    b->setParent(engine.root(), 0);
    EXPECT_EQ(engine.root()->child(0), b);
}

TEST_F(LifecycleTest, SetParentRefusesCycles) {
    GameObject* a = engine.createObject("a");
    GameObject* b = a->createChild("b");
    // Here b is a child of a, so obeying would cut both off from the root in a loop. The call
    // leaves the tree as it was.
    a->setParent(b);
    EXPECT_EQ(a->parent(), engine.root());
    EXPECT_EQ(b->parent(), a);
}

TEST_F(LifecycleTest, DestroyDetachesAtOnceAndFreesAtFrameEnd) {
    GameObject* parent = engine.createObject("p");
    GameObject* doomed = parent->createChild("doomed");
    GameObject* grandchild = doomed->createChild("gc");
    parent->createChild("kept");
    add(doomed);
    add(grandchild);
    Ref<GameObject> ref = grandchild;
    Ref<Recorder> recRef = grandchild->getComponent<Recorder>();
    engine.tick(0.1);
    journal.clear();

    engine.destroy(doomed);
    EXPECT_EQ(parent->childCount(), 1);
    EXPECT_EQ(parent->child(0)->name(), "kept");
    EXPECT_TRUE(ref.empty()) << "a Ref reads empty from the destroy call on";
    EXPECT_TRUE(recRef.empty());
    EXPECT_EQ(recRef.get(), nullptr);
    // The whole subtree is disabled before the first onDestroy, so no object in it is torn down
    // while another is still enabled.
    EXPECT_THAT(journal, ElementsAre("doomed.onDisable", "gc.onDisable", "doomed.onDestroy", "gc.onDestroy"));
    // Still a readable object until step 5.
    EXPECT_EQ(doomed->name(), "doomed");
    EXPECT_TRUE(doomed->destroyed());
    EXPECT_FALSE(doomed->activeInHierarchy());
    // Two objects were destroyed but one is counted: the grandchild goes with the subtree root
    // passed to destroy.
    EXPECT_EQ(engine.pendingFreeCount(), 1u);

    journal.clear();
    engine.tick(0.1);
    EXPECT_EQ(engine.pendingFreeCount(), 0u);
    EXPECT_THAT(journal, IsEmpty()) << "destroyed behaviours get no update";
    EXPECT_EQ(engine.behaviourCount(), 0u);
}

TEST_F(LifecycleTest, ObjectDestroyedDuringUpdateLivesUntilFrameEnd) {
    GameObject* killer = engine.createObject("killer");
    GameObject* victim = engine.createObject("victim");
    Recorder* k = add(killer);
    add(victim);
    std::string seenAfterDestroy;
    k->onUpdate = [&](Recorder&) {
        // The Recorder journals its update before calling this hook, so the victim's entries land
        // after "killer.update".
        engine.destroy(victim);
        seenAfterDestroy = victim->name();  // must not be freed yet
    };
    journal.clear();
    engine.tick(0.1);
    EXPECT_EQ(seenAfterDestroy, "victim");
    // The victim came later in creation order, so its update in this frame is skipped.
    EXPECT_THAT(journal, ElementsAre("killer.start", "victim.start", "killer.update", "victim.onDisable",
                                     "victim.onDestroy"));
}

TEST_F(LifecycleTest, BehaviourCreatedDuringUpdateStartsNextFrame) {
    GameObject* spawner = engine.createObject("spawner");
    Recorder* s = add(spawner);
    s->onUpdate = [&](Recorder& self) {
        // Without this guard every later frame would spawn another object and the second journal
        // would not match.
        if (self.updates == 1)
            add(engine.createObject("spawned"));
    };
    engine.tick(0.1);
    EXPECT_THAT(journal, ElementsAre("spawner.awake", "spawner.onEnable", "spawner.start", "spawner.update",
                                     "spawned.awake", "spawned.onEnable"));
    journal.clear();
    engine.tick(0.1);
    // The newcomer's start comes ahead of the older object's update, because all starts of a frame
    // precede its updates.
    EXPECT_THAT(journal, ElementsAre("spawned.start", "spawner.update", "spawned.update"));
}

TEST_F(LifecycleTest, BehaviourDeactivatedDuringUpdateIsSkippedThatFrame) {
    Recorder* first = add(engine.createObject("first"));
    GameObject* second = engine.createObject("second");
    Recorder* r2 = add(second);
    engine.tick(0.1);
    // Set after the first tick, so both have updated once. In the second tick "first" runs earlier
    // and switches "second" off before its turn.
    first->onUpdate = [&](Recorder&) { second->setActive(false); };
    engine.tick(0.1);
    EXPECT_EQ(r2->updates, 1);
}

TEST_F(LifecycleTest, CreatingUnderADestroyedObjectYieldsADestroyedObject) {
    GameObject* gone = engine.createObject("gone");
    engine.destroy(gone);
    // No tick has run since the destroy, so the parent pointer still refers to a readable object.
    GameObject* late = engine.createObject("late", gone);
    add(late);
    EXPECT_TRUE(late->destroyed());
    EXPECT_EQ(engine.behaviourCount(), 0u);
    engine.tick(0.1);
    EXPECT_THAT(journal, IsEmpty()) << "never awoken, never updated";
    EXPECT_EQ(engine.pendingFreeCount(), 0u);
}

TEST_F(LifecycleTest, EngineTeardownRunsDestroyCallbacks) {
    std::vector<std::string> outer;
    {
        Engine local(clock, 1);
        local.createObject("x")->addComponent<Recorder>(&outer);
    }
    // There is no start entry because this engine never ticked; teardown still disables before it
    // destroys.
    EXPECT_THAT(outer, ElementsAre("x.awake", "x.onEnable", "x.onDisable", "x.onDestroy"));
}

TEST_F(LifecycleTest, ExceptionInUpdateIsLoggedAndTheFrameGoesOn) {
    ScopedMemoryLog log;
    Recorder* bad = add(engine.createObject("bad"));
    Recorder* good = add(engine.createObject("good"));
    bad->onUpdate = [](Recorder&) { throw std::runtime_error("boom"); };
    engine.tick(0.1);
    // This one was created after the throwing behaviour, so its update shows that the loop went on
    // past the exception.
    EXPECT_EQ(good->updates, 1);
    EXPECT_TRUE(log->contains("update failed on bad: boom")) << log->text();
}

TEST_F(LifecycleTest, QueuedClickRunsAtInputStepWithThePressedObject) {
    GameObject* obj = engine.createObject("btn");
    Recorder* r = add(obj);
    GameObject* pressed = nullptr;
    // Starts at -1 so that a click that never ran cannot pass for one that ran at zero updates.
    int updatesAtClick = -1;
    auto* button = obj->addComponent<Button>();
    button->onClick = [&](GameObject* o) {
        pressed = o;
        updatesAtClick = r->updates;
    };
    engine.queueClick(obj);
    EXPECT_EQ(pressed, nullptr);
    engine.tick(0.1);
    EXPECT_EQ(pressed, obj);
    EXPECT_EQ(updatesAtClick, 0) << "input is dispatched before update";

    pressed = nullptr;
    // The click is queued while the object is alive; the destroy comes before the tick that would
    // dispatch it.
    engine.queueClick(obj);
    engine.destroy(obj);
    engine.tick(0.1);
    EXPECT_EQ(pressed, nullptr) << "a click queued for a destroyed object is dropped";
}

}  // namespace
}  // namespace wf
