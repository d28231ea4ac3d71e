/*
 * Drives the popup through a real engine whose time moves only by ticks of 0.05 s, and checks what
 * shows, which action runs and when. A test calls `show`, queues a click, and ticks; the click
 * takes effect on a later tick, not when it is queued. Callbacks made by the fixture append to one
 * shared list, so both the number and the order of actions can be compared. Expectations placed
 * right after a tick look at the middle of an animation, while those after the waiting helper look
 * at a finished close.
 */
#include "widgets/ui_popup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../platform/guarded_wait.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/text.h"
#include "engine/time.h"
#include "scenes/popup_builder.h"

namespace wf {
namespace {

class UIPopupTest : public ::testing::Test {
  protected:
    // The engine must exist before the popup is built under its root, so `popup` is filled in the
    // body, after all members have been initialised. Each test gets its own fixture and so starts
    // with a fresh popup and an empty list.
    UIPopupTest() : engine(std::make_shared<ManualClock>(), 7) { popup = buildPopup(engine.root()); }

    GameObject* overlay() const { return popup->m_overlay.get(); }
    GameObject* okBtn() const { return popup->m_okBtn.get(); }
    GameObject* cancelBtn() const { return popup->m_cancelBtn.get(); }
    GameObject* panel() const { return popup->m_panel.get(); }
    Callback record(const std::string& name) {
        // The name is copied into the callback, but `this` is a plain pointer, so the callback
        // must not run after the fixture is gone.
        return [this, name] { actions.push_back(name); };
    }
    // Frames until the overlay is hidden; fails instead of looping when it never is.
    void runUntilHidden() {
        // A failed ASSERT here leaves only this helper; the calling test carries on with its next
        // expectation.
        ASSERT_TRUE(test::waitFor(
            "the popup closing", [this] { return !overlay()->activeSelf(); }, [this] { engine.tick(0.05); }));
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.tick(0.05);
    }

    Engine engine;
    UIPopup* popup = nullptr;
    std::vector<std::string> actions;
};

TEST_F(UIPopupTest, StartsHidden) {
    EXPECT_FALSE(overlay()->activeSelf());
    frames(2);
    EXPECT_FALSE(overlay()->activeSelf());
}

TEST_F(UIPopupTest, ButtonTableForEachCombinationOfCallbacks) {
    enum Press { Ok, Cancel, Outside };
    struct Case {
        bool ok, cancel;
        Press press;
        std::vector<std::string> expected;
    };
    // A press outside counts as cancel when there is a cancel callback and as OK otherwise. The OK
    // button shows even without a callback and then just closes. Cancel is pressed only in rows
    // that pass a cancel callback, because the button is hidden in the others.
    const std::vector<Case> cases = {
        {false, false, Ok, {}},
        {false, false, Outside, {}},
        {true, false, Ok, {"ok"}},
        {true, false, Outside, {"ok"}},
        {false, true, Ok, {}},
        {false, true, Cancel, {"cancel"}},
        {false, true, Outside, {"cancel"}},
        {true, true, Ok, {"ok"}},
        {true, true, Cancel, {"cancel"}},
        {true, true, Outside, {"cancel"}},
    };
    for (const Case& c : cases) {
        // The row {true, false, Outside} is reported as "10 press 2".
        SCOPED_TRACE(std::to_string(c.ok) + std::to_string(c.cancel) + " press " + std::to_string(c.press));
        // One popup serves all rows, so what the row before recorded has to go first.
        actions.clear();
        popup->show("Title", "Body", c.ok ? record("ok") : Callback{}, "Yes",
                    c.cancel ? record("cancel") : Callback{}, "No");
        EXPECT_TRUE(overlay()->activeSelf());
        EXPECT_TRUE(okBtn()->activeSelf());
        EXPECT_EQ(cancelBtn()->activeSelf(), c.cancel);
        EXPECT_EQ(popup->m_okText->text, "Yes");
        EXPECT_EQ(popup->m_cancelText->text, "No");  // set even when its button is hidden
        // Three frames are 0.15 s, so the click lands while the panel is still popping in.
        frames(3);
        engine.queueClick(c.press == Ok ? okBtn() : c.press == Cancel ? cancelBtn() : overlay());
        engine.tick(0.05);
        EXPECT_FALSE(okBtn()->activeSelf());
        EXPECT_FALSE(cancelBtn()->activeSelf());
        EXPECT_TRUE(actions.empty());  // the action waits for the pop-out
        runUntilHidden();
        EXPECT_EQ(actions, c.expected);
        EXPECT_EQ(panel()->localScale(), (Vec3{0, 0, 0}));
        frames(50);  // the pop-in may finish behind the hidden overlay
    }
}

TEST_F(UIPopupTest, ShowSetsTextsLogsAndFitsThePanelAtOnce) {
    ScopedMemoryLog log;
    popup->show("One", "line", {}, "Ok", {}, "Cancel");
    // Read without a tick in between: the panel must be fitted inside `show` itself, not on the
    // next frame.
    const float oneLine = panel()->rect().size.y;
    EXPECT_TRUE(log->contains("popup.show(One,line)")) << log->text();
    popup->show("Three", "first\nsecond\nthird", {}, "Ok", {}, "Cancel");
    EXPECT_EQ(popup->m_titleText->text, "Three");
    EXPECT_EQ(popup->m_bodyText->text, "first\nsecond\nthird");
    // Two extra lines of body text must add more than 60 units of height.
    EXPECT_GT(panel()->rect().size.y, oneLine + 60);
    EXPECT_EQ(panel()->localScale(), (Vec3{0, 0, 0}));  // about to pop in
}

TEST_F(UIPopupTest, PressOnThePanelIsNotAPressOutside) {
    popup->show("T", "B", record("ok"), "Ok", {}, "Cancel");
    engine.queueClick(panel());
    // One second is well beyond the 0.3 s of a pop-out, so a close started by mistake would show.
    frames(20);
    EXPECT_TRUE(overlay()->activeSelf());
    EXPECT_TRUE(actions.empty());
}

TEST_F(UIPopupTest, DoublePressClosesOnceWithOneAction) {
    popup->show("T", "B", record("ok"), "Ok", record("cancel"), "Cancel");
    engine.queueClick(okBtn());
    // The second press comes in the same frame, the third a frame later, and the fourth as a
    // direct call. The cancel callback is set so that a press wrongly accepted would leave
    // "cancel" in the list.
    engine.queueClick(overlay());
    engine.tick(0.05);
    engine.queueClick(overlay());
    engine.tick(0.05);
    popup->onCancelPressed();
    runUntilHidden();
    // The extra second catches an action that arrives after the close.
    frames(20);
    EXPECT_EQ(actions, (std::vector<std::string>{"ok"}));
}

TEST_F(UIPopupTest, LaterPopOutDecidesThePanelScaleOverTheRunningPopIn) {
    popup->show("T", "B", {}, "Ok", {}, "Cancel");
    frames(10);
    // Taken before the click, because the pop-out scales from the size the panel has at that
    // moment, not from 1.
    const Vec3 before = panel()->localScale();
    engine.queueClick(okBtn());
    frames(3);  // the pop-out's t = 0, 0.05, 0.1: at a third of 0.3 s it is twice the start size
    EXPECT_NEAR(panel()->localScale().x, 2 * before.x, 1e-4);
    EXPECT_NEAR(panel()->localScale().y, 2 * before.y, 1e-4);
}

TEST_F(UIPopupTest, ShowDuringAPopOutDropsTheInterruptedClose) {
    popup->show("First", "B", record("first"), "Ok", {}, "Cancel");
    frames(2);
    engine.queueClick(okBtn());
    // The first frame delivers the click and the second moves the pop-out on, so the next `show`
    // meets a close that is under way but not finished.
    frames(2);
    popup->show("Second", "B", record("second"), "Ok", record("second-cancel"), "Cancel");
    // Three seconds let the pop-in end, so the scale below can be compared with exactly 1.
    frames(60);
    EXPECT_TRUE(overlay()->activeSelf());
    EXPECT_TRUE(actions.empty());
    EXPECT_EQ(popup->m_titleText->text, "Second");
    EXPECT_TRUE(okBtn()->activeSelf());
    EXPECT_TRUE(cancelBtn()->activeSelf());
    EXPECT_EQ(panel()->localScale(), (Vec3{1, 1, 1}));
    engine.queueClick(cancelBtn());
    runUntilHidden();
    EXPECT_EQ(actions, (std::vector<std::string>{"second-cancel"}));
}

TEST_F(UIPopupTest, AnActionMayShowTheNextPopup) {
    // The action goes on using what it captured after `show` replaced the stored callbacks.
    const std::string tag(40, 'f');
    // With no cancel callback, the press outside runs this OK action. It opens the next popup from
    // inside the first one's close, so the close must not hide the overlay again after the action
    // returns.
    popup->show(
        "First", "B",
        [this, tag] {
            EXPECT_FALSE(overlay()->activeSelf());
            popup->show("Second", "B", record("second"), "Ok", {}, "Cancel");
            actions.push_back(tag.substr(0, 5));
        },
        "Ok", {}, "Cancel");
    engine.queueClick(overlay());
    // Half a second covers the 0.3 s pop-out and the action, and leaves the second popup open.
    frames(10);
    EXPECT_EQ(actions, (std::vector<std::string>{"fffff"}));
    EXPECT_TRUE(overlay()->activeSelf());
    EXPECT_EQ(popup->m_titleText->text, "Second");
    engine.queueClick(okBtn());
    runUntilHidden();
    EXPECT_EQ(actions, (std::vector<std::string>{"fffff", "second"}));
}

}  // namespace
}  // namespace wf
