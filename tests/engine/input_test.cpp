#include <gtest/gtest.h>

#include "engine/components.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/hit_test.h"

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
    EXPECT_EQ(buttonForHit(icon), button);
    EXPECT_EQ(hitTest(engine.root(), {960 + 80, 540}), under);
    EXPECT_EQ(buttonForHit(under), nullptr);
    EXPECT_EQ(hitTest(engine.root(), {10, 10}), nullptr);

    over->setActive(false);
    EXPECT_EQ(hitTest(engine.root(), {960, 540}), under);
    over->setActive(true);
    over->setLocalScale({0, 0, 1});
    EXPECT_EQ(hitTest(engine.root(), {960, 540}), under) << "a popped-out object takes no presses";
}

TEST_F(HitTest, MaskClipsChildrenAndRotationIsHonoured) {
    GameObject* viewport = box("viewport", nullptr, {100, 100}, {});
    viewport->addComponent<RectMask>();
    GameObject* wide = box("wide", viewport, {1000, 20}, {});
    EXPECT_EQ(hitTest(engine.root(), {960 + 40, 540}), wide);
    EXPECT_EQ(hitTest(engine.root(), {960 + 300, 540}), nullptr) << "outside the mask";

    GameObject* bar = box("bar", nullptr, {400, 10}, {0, 300});
    EXPECT_EQ(hitTest(engine.root(), {960 + 150, 840}), bar);
    bar->setLocalRotation(90);
    EXPECT_EQ(hitTest(engine.root(), {960 + 150, 840}), nullptr);
    EXPECT_EQ(hitTest(engine.root(), {960, 840 + 150}), bar);
}

class ScrollTest : public ::testing::Test {
  protected:
    Engine engine{std::make_shared<ManualClock>(), 1};
    GameObject* view = engine.createObject("view");
    GameObject* content = view->createChild("content");
    ScrollRect* scroll = view->addComponent<ScrollRect>();

    void SetUp() override {
        view->rect().centreIn({1000, 500});
        RectTransform& c = content->rect();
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
    EXPECT_FLOAT_EQ(afterOne, -100);
    EXPECT_LT(-scroll->velocity().x, 1000) << "velocity decays";
    engine.tick(0.1);
    EXPECT_LT(content->rect().anchoredPosition.x, afterOne);

    scroll->stopMovement();
    const float stopped = content->rect().anchoredPosition.x;
    engine.tick(0.1);
    EXPECT_EQ(content->rect().anchoredPosition.x, stopped);

    scroll->setVelocity({-1e6f, 0});
    engine.tick(0.1);
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().x, 1);
    EXPECT_EQ(scroll->velocity().x, 0) << "hitting the edge ends the coast";
}

TEST_F(ScrollTest, DragMovesContentAndLeavesVelocity) {
    engine.tick(0.1);
    scroll->beginDrag();
    scroll->drag({-50, 30});
    engine.tick(0.1);
    EXPECT_FLOAT_EQ(content->rect().anchoredPosition.x, -50);
    EXPECT_FLOAT_EQ(content->rect().anchoredPosition.y, 0) << "vertical scrolling is off";
    scroll->endDrag();
    EXPECT_LT(scroll->velocity().x, 0);
}

}  // namespace
}  // namespace wf
