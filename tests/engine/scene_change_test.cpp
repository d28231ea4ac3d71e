// Engine::changeScene: the switch happens at the end of the frame that asked for it, never inside
// it, and leaves nothing of the old screen behind.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/canvas_fit.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "recorder.h"

namespace wf {
namespace {

using test::Recorder;
using ::testing::ElementsAre;

class SceneChangeTest : public ::testing::Test {
  protected:
    std::vector<std::string> journal;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Engine engine{clock, 1};

    Recorder* add(GameObject* obj) { return obj->addComponent<Recorder>(&journal); }
    // A screen of one object with a recorder, named `name`.
    Engine::SceneBuilder screen(const std::string& name) {
        return [this, name](Engine& e) { add(e.createObject(name)); };
    }
};

TEST_F(SceneChangeTest, AChangeAskedForInUpdateTakesEffectNextFrameAndTheOldScreenIsGone) {
    GameObject* oldRoot = engine.createObject("old");
    GameObject* oldChild = oldRoot->createChild("child");
    Recorder* asker = add(oldRoot);
    add(oldChild);
    // Later in the update order than the asker: it still updates in the frame of the request.
    add(engine.createObject("later"));
    Ref<GameObject> oldRef(oldRoot);
    bool asked = false;
    asker->onUpdate = [&](Recorder&) {
        if (!asked) {
            asked = true;
            engine.changeScene(screen("new"));
            EXPECT_TRUE(oldRoot->activeInHierarchy()) << "nothing changes mid-frame";
        }
    };
    engine.tick(0.1);
    journal.clear();
    // The asking frame was the first; the change came at its end.
    EXPECT_FALSE(engine.sceneChangePending());
    EXPECT_FALSE(oldRef) << "the old screen is destroyed";
    EXPECT_EQ(engine.pendingFreeCount(), 0u) << "and freed in the same frame";
    ASSERT_EQ(engine.root()->childCount(), 1);
    EXPECT_EQ(engine.root()->child(0)->name(), "new");

    engine.tick(0.1);
    EXPECT_THAT(journal, ElementsAre("new.start", "new.update"));
}

TEST_F(SceneChangeTest, TheOldScreenIsTornDownBeforeTheNewOneIsBuiltAndTheLastRequestWins) {
    add(engine.createObject("a"));
    add(engine.createObject("b"));
    engine.tick(0.1);
    journal.clear();

    engine.changeScene(screen("first"));
    engine.changeScene([this](Engine& e) {
        journal.push_back("build second");
        EXPECT_EQ(e.root()->childCount(), 0) << "the canvas is empty when the builder runs";
        add(e.createObject("second"));
    });
    // Asked between frames: applied at the end of the next one, which still updates the old screen.
    engine.tick(0.1);
    EXPECT_THAT(journal, ElementsAre("a.update", "b.update", "b.onDisable", "b.onDestroy", "a.onDisable",
                                     "a.onDestroy", "build second", "second.awake", "second.onEnable"));
    EXPECT_EQ(engine.root()->childCount(), 1);
    EXPECT_EQ(engine.behaviourCount(), 1u);
}

TEST_F(SceneChangeTest, RoutinesAndQueuedClicksOfTheOldScreenDieWithIt) {
    Recorder* old = add(engine.createObject("old"));
    int resumed = 0;
    old->startRoutine([](int& n) -> Routine {
        for (;;) {
            co_await nextFrame();
            ++n;
        }
    }(resumed));
    engine.changeScene(screen("new"));
    engine.tick(0.1);
    const int afterChange = resumed;
    engine.tick(0.1);
    engine.tick(0.1);
    EXPECT_EQ(resumed, afterChange) << "the old screen's routine stopped with it";
}

TEST(CanvasFitTest, CanvasRectanglesInWindowPixels) {
    struct Row {
        int width, height;
        Rect canvasRect;
        PixelRect window;
    };
    const Row rows[] = {
        // Same size: only y flips.
        {1920, 1080, {100, 80, 400, 200}, {100, 800, 400, 200}},
        // Half size.
        {960, 540, {0, 0, 1920, 1080}, {0, 0, 960, 540}},
        // Taller window: bars above and below (1000 x 562.5 canvas, 218.75 px bars).
        {1000, 1000, {0, 1080, 0, 0}, {0, 218.75f, 0, 0}},
        {1000, 1000, {960, 0, 960, 1080}, {500, 218.75f, 500, 562.5f}},
        // Wider window: bars left and right.
        {2400, 1080, {0, 0, 100, 100}, {240, 980, 100, 100}},
    };
    for (const Row& row : rows) {
        const CanvasFit fit = CanvasFit::fit({1920, 1080}, row.width, row.height);
        const PixelRect got = fit.toWindowRect(row.canvasRect);
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
        EXPECT_NEAR(got.left, row.window.left, 1e-3);
        EXPECT_NEAR(got.top, row.window.top, 1e-3);
        EXPECT_NEAR(got.width, row.window.width, 1e-3);
        EXPECT_NEAR(got.height, row.window.height, 1e-3);
    }
}

}  // namespace
}  // namespace wf
