/*
 * Checks how keyboard focus moves over buttons, what takes it away, how a press becomes a click
 * and which label a button gets. Each test builds its scene through the fixture's `button` helper,
 * then drives `focus` directly; clicks land in `clicks` by object name. Only the Enter test runs a
 * frame, so the others expect focus to follow the objects' current state without a tick.
 */
#include "engine/input/button_focus.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/components.h"
#include "engine/engine.h"
#include "engine/game_object.h"

namespace wf::test {
namespace {

class ButtonFocusTest : public ::testing::Test {
  protected:
    // Declared before `engine`, and `engine` before `focus`: members are built in this order and
    // each takes the previous one.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Engine engine{clock, 1};
    ButtonFocus focus{engine};
    std::vector<std::string> clicks;

    void frame() {
        clock->advance(1.0 / 60);
        engine.tick(1.0 / 60);
    }

    GameObject* button(const std::string& name, Vec2 offset, GameObject* parent = nullptr) {
        GameObject* obj = engine.createObject(name, parent);
        obj->rect().centreIn({100, 100}, offset);
        obj->addComponent<Image>();
        obj->addComponent<Button>()->onClick = [this](GameObject* pressed) {
            clicks.push_back(pressed->name());
        };
        return obj;
    }

    // Starts from wherever the focus already is, so a second call continues the first.
    std::vector<std::string> tabThrough(int presses, bool backwards = false) {
        std::vector<std::string> seen;
        for (int i = 0; i < presses; ++i) {
            focus.move(backwards);
            seen.push_back(focus.focused() ? focus.focused()->name() : "(none)");
        }
        return seen;
    }
};

TEST_F(ButtonFocusTest, TabGoesThroughTheButtonsATapCouldPressAndWrapsRound) {
    button("first", {-300, 0});
    button("hidden", {-150, 0})->setActive(false);
    button("disabled", {0, 0})->getComponent<Button>()->interactable = false;
    button("second", {150, 0});
    // Spans 1950 to 2050 right of the centre, past the edge of a canvas 1920 wide.
    button("offCanvas", {2000, 0});
    button("third", {300, 0});
    EXPECT_EQ(tabThrough(4), (std::vector<std::string>{"first", "second", "third", "first"}));
    // The focus was left on "first", so one step back wraps to "third".
    EXPECT_EQ(tabThrough(2, true), (std::vector<std::string>{"third", "second"}));
}

TEST_F(ButtonFocusTest, AnOverlayKeepsTheFocusOnItsOwnButtonsAndGivesTheScreenBackWhenItCloses) {
    button("behind", {-300, 0});
    button("alsoBehind", {300, 0});
    GameObject* overlay = engine.createObject("overlay");
    overlay->rect().stretchToParent();
    overlay->addComponent<Image>();  // takes every press under it, as a popup's backdrop does
    button("ok", {0, -200}, overlay);
    button("cancel", {200, -200}, overlay);

    EXPECT_EQ(tabThrough(3), (std::vector<std::string>{"ok", "cancel", "ok"}));
    overlay->setActive(false);
    // The focused button is gone: the focus starts again from the first one.
    EXPECT_EQ(focus.focused(), nullptr);
    EXPECT_EQ(tabThrough(2), (std::vector<std::string>{"behind", "alsoBehind"}));
    // The focus is on "alsoBehind", at this same offset; the newer button covers it exactly, and
    // the focus is lost without a move or a frame.
    button("blocker", {300, 0})->addComponent<Image>();
    EXPECT_EQ(focus.focused(), nullptr) << "a button covered by another is not pressable";
}

TEST_F(ButtonFocusTest, EnterClicksTheFocusedButtonAtTheNextFrame) {
    EXPECT_FALSE(focus.press());
    button("a", {-200, 0});
    button("b", {200, 0});
    // The first move lands on "a", the second on "b".
    focus.move(false);
    focus.move(false);
    EXPECT_TRUE(focus.press());
    // `press` only accepts the click; the handler runs within the next tick.
    EXPECT_TRUE(clicks.empty());
    frame();
    EXPECT_EQ(clicks, std::vector<std::string>{"b"});
    focus.clear();
    EXPECT_FALSE(focus.press());
}

TEST_F(ButtonFocusTest, LabelsComeFromTheShownTextElseTheNumberedName) {
    GameObject* tab = button("tab", {0, 0});
    GameObject* hiddenLabel = engine.createObject("label", tab);
    // Inactive and whitespace-only texts are passed over, and the markup is stripped from the
    // third.
    hiddenLabel->addComponent<Text>()->text = "hidden";
    hiddenLabel->setActive(false);
    engine.createObject("blank", tab)->addComponent<Text>()->text = "  ";
    engine.createObject("label", tab)->addComponent<Text>()->text = "<color=#FF0000>Level 2</color>";
    EXPECT_EQ(accessibleLabel(*tab), "Level 2");

    // Without texts the name is used: the second of two siblings called "icon" gets a number,
    // while the single "leftArrow" is only split into words.
    GameObject* grid = engine.createObject("grid");
    button("icon", {0, 0}, grid);
    GameObject* second = button("icon", {0, 0}, grid);
    GameObject* arrow = button("leftArrow", {0, 0}, grid);
    EXPECT_EQ(accessibleLabel(*second), "icon 2");
    EXPECT_EQ(accessibleLabel(*arrow), "left arrow");
}

}  // namespace
}  // namespace wf::test
