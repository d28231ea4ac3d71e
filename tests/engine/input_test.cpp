/*
 * Checks the geometry behind presses and keyboard focus without going through PointerInput:
 * hitTest() finds the topmost object at a canvas point, buttonForHit() climbs from there to a
 * button, and the focus chain lists the controls that can be reached. These read the objects'
 * current state, so they need no tick. The scroll tests drive a ScrollRect directly with drags,
 * velocities and ticks. The clock is not advanced here; the content moves by the step passed to
 * tick().
 */
#include <gtest/gtest.h>

#include "engine/components.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/hit_test.h"
#include "engine/input/focus_chain.h"

namespace wf {
namespace {

class HitTest : public ::testing::Test {
  protected:
    Engine engine{std::make_shared<ManualClock>(), 1};

    GameObject* box(const char* name, GameObject* parent, Vec2 size, Vec2 offset) {
        GameObject* o = engine.createObject(name, parent);
        o->rect().centreIn(size, offset);
        o->addComponent<Image>();
        return o;
    }
};

TEST_F(HitTest, TopmostInDrawingOrderWinsAndPressesBubbleToTheButton) {
    GameObject* under = box("under", nullptr, {200, 200}, {});
    GameObject* over = box("over", nullptr, {100, 100}, {});
    auto* button = over->addComponent<Button>();
    GameObject* icon = box("icon", over, {20, 20}, {});

    EXPECT_EQ(hitTest(engine.root(), {960, 540}), icon);
    // The icon has no button of its own, so the press goes to the one on its parent.
    EXPECT_EQ(buttonForHit(icon), button);
    // x = 1040 is past the upper box, which ends at 1010, but inside the lower one, which ends at
    // 1060.
    EXPECT_EQ(hitTest(engine.root(), {960 + 80, 540}), under);
    EXPECT_EQ(buttonForHit(under), nullptr);
    EXPECT_EQ(hitTest(engine.root(), {10, 10}), nullptr);

    over->setActive(false);
    EXPECT_EQ(hitTest(engine.root(), {960, 540}), under);
    over->setActive(true);
    // At scale 0 the object shrinks to the very point being tested, yet it must not be hit; nor
    // may its icon, which inherits the scale.
    over->setLocalScale({0, 0, 1});
    EXPECT_EQ(hitTest(engine.root(), {960, 540}), under) << "a popped-out object takes no presses";
}

TEST_F(HitTest, TheFocusChainHoldsTheReachableControlsInDrawingOrder) {
    GameObject* first = box("first", nullptr, {100, 50}, {0, 300});
    first->addComponent<InputField>();
    // The row is no control itself, and it does not hide the children drawn over it.
    GameObject* row = box("row", nullptr, {400, 60}, {0, 200});
    GameObject* inner = box("inner", row, {80, 40}, {-100, 0});
    inner->addComponent<Button>()->onClick = [](GameObject*) {};
    GameObject* dead = box("dead", row, {80, 40}, {100, 0});
    dead->addComponent<Button>();  // no handler: nothing to press
    GameObject* off = box("off", nullptr, {100, 50}, {0, 0});
    off->addComponent<InputField>()->interactable = false;
    GameObject* shrunk = box("shrunk", nullptr, {100, 50}, {0, -100});
    shrunk->addComponent<Button>()->onClick = [](GameObject*) {};
    shrunk->setLocalScale({0, 0, 1});
    GameObject* last = box("last", nullptr, {100, 50}, {0, -300});
    last->addComponent<Button>()->onClick = [](GameObject*) {};

    EXPECT_EQ(focusChain(engine.root()), (std::vector<GameObject*>{first, inner, last}));
    // From null the walk begins at the first control, or at the last when going backwards; past
    // either end it wraps round.
    EXPECT_EQ(nextInFocusChain(engine.root(), nullptr), first);
    EXPECT_EQ(nextInFocusChain(engine.root(), nullptr, true), last);
    EXPECT_EQ(nextInFocusChain(engine.root(), inner), last);
    EXPECT_EQ(nextInFocusChain(engine.root(), last), first);
    EXPECT_EQ(nextInFocusChain(engine.root(), first, true), last);
    EXPECT_EQ(nextInFocusChain(engine.root(), off), first) << "not in the chain: from the start";

    // An overlay over everything leaves only its own controls.
    GameObject* overlay = box("overlay", nullptr, {1920, 1080}, {});
    GameObject* ok = box("ok", overlay, {100, 50}, {});
    ok->addComponent<Button>()->onClick = [](GameObject*) {};
    EXPECT_EQ(focusChain(engine.root()), (std::vector<GameObject*>{ok}));
    // The chain follows the current state, so the three controls return as soon as the overlay is
    // inactive.
    overlay->setActive(false);
    EXPECT_EQ(focusChain(engine.root()).size(), 3u);
}

TEST_F(HitTest, MaskClipsChildrenAndRotationIsHonoured) {
    GameObject* viewport = box("viewport", nullptr, {100, 100}, {});
    viewport->addComponent<RectMask>();
    GameObject* wide = box("wide", viewport, {1000, 20}, {});
    // The mask shows x 910 to 1010 while the child spans 460 to 1460. So 1000 hits, but 1260 does
    // not, although it lies within the child's own rectangle.
    EXPECT_EQ(hitTest(engine.root(), {960 + 40, 540}), wide);
    EXPECT_EQ(hitTest(engine.root(), {960 + 300, 540}), nullptr) << "outside the mask";

    // Lying flat, the bar covers x 760 to 1160 at y = 840. Turned about its centre it covers y 640
    // to 1040 at x = 960, so the point 150 to the right is lost and the one 150 above is hit.
    GameObject* bar = box("bar", nullptr, {400, 10}, {0, 300});
    EXPECT_EQ(hitTest(engine.root(), {960 + 150, 840}), bar);
    bar->setLocalRotation(90);
    EXPECT_EQ(hitTest(engine.root(), {960 + 150, 840}), nullptr);
    EXPECT_EQ(hitTest(engine.root(), {960, 840 + 150}), bar);
}

class ScrollTest : public ::testing::Test {
  protected:
    Engine engine{std::make_shared<ManualClock>(), 1};
    // These initialisers run in declaration order, each using what was made above it.
    GameObject* view = engine.createObject("view");
    GameObject* content = view->createChild("content");
    ScrollRect* scroll = view->addComponent<ScrollRect>();

    void SetUp() override {
        view->rect().centreIn({1000, 500});
        RectTransform& c = content->rect();
        // With this pivot and these anchors, x runs from 0 at the start to -(3000 - 1000) = -2000
        // at the end, so a normalised 0.5 is -1000.
        c.anchorMin = c.anchorMax = c.pivot = {0, 1};
        c.size = {3000, 500};
        scroll->content = content;
        scroll->vertical = false;
    }
};

TEST_F(ScrollTest, NormalisedPositionMapsEdgesToZeroAndOne) {
    EXPECT_EQ(scroll->normalizedPosition().x, 0);
    scroll->setHorizontalNormalizedPosition(1);
    EXPECT_FLOAT_EQ(content->canvasRect().xMax(), view->canvasRect().xMax());
    scroll->setHorizontalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().x, 0.5f);
    EXPECT_FLOAT_EQ(content->rect().anchoredPosition.x, -1000);
    scroll->setHorizontalNormalizedPosition(0);
    EXPECT_FLOAT_EQ(content->canvasRect().x, view->canvasRect().x);
}

TEST_F(ScrollTest, InertiaCoastsDecaysAndStopsAtTheEdge) {
    engine.tick(0.1);
    scroll->setVelocity({-1000, 0});
    engine.tick(0.1);
    const float afterOne = content->rect().anchoredPosition.x;
    // The step uses the full velocity before it decays: -1000 * 0.1 = -100.
    EXPECT_FLOAT_EQ(afterOne, -100);
    EXPECT_LT(-scroll->velocity().x, 1000) << "velocity decays";
    engine.tick(0.1);
    EXPECT_LT(content->rect().anchoredPosition.x, afterOne);

    scroll->stopMovement();
    const float stopped = content->rect().anchoredPosition.x;
    engine.tick(0.1);
    EXPECT_EQ(content->rect().anchoredPosition.x, stopped);

    // One step at this speed would carry the content 100000 to the left; it is held at -2000
    // instead.
    scroll->setVelocity({-1e6f, 0});
    engine.tick(0.1);
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().x, 1);
    EXPECT_EQ(scroll->velocity().x, 0) << "hitting the edge ends the coast";
}

TEST_F(ScrollTest, DragMovesContentAndLeavesVelocity) {
    engine.tick(0.1);
    scroll->beginDrag();
    scroll->drag({-50, 30});
    // The drag is still held during this tick, so the content must stay at -50 and not coast on.
    // The velocity is checked only after endDrag().
    engine.tick(0.1);
    EXPECT_FLOAT_EQ(content->rect().anchoredPosition.x, -50);
    EXPECT_FLOAT_EQ(content->rect().anchoredPosition.y, 0) << "vertical scrolling is off";
    scroll->endDrag();
    EXPECT_LT(scroll->velocity().x, 0);
}

}  // namespace
}  // namespace wf
