/*
 * Feeds PointerInput with taps, drags, wheel turns and keys and checks how buttons, text fields
 * and scroll lists respond on a 1920 x 1080 canvas whose y grows upwards. Clicks and wheel turns
 * wait for the next engine tick, whereas a tap or Tab moves the keyboard focus at once, so tests
 * run frame() before looking at clicks. Buttons report into a shared list of names that shows
 * order and number of clicks. The scroll tests extend the same fixture with a masked viewport.
 * Objects created later are drawn over earlier siblings, which decides who gets a press.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/components.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input/pointer_input.h"
#include "engine/layout.h"

namespace wf::test {
namespace {

class PointerInputTest : public ::testing::Test {
  protected:
    // Declaration order matters: the engine is built from the clock and the input from the engine,
    // and teardown runs the other way round.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Engine engine{clock, 1};
    PointerInput input{engine};
    std::vector<std::string> clicks;
    const Vec2 centre{960, 540};

    void frame() {
        // The clock and the tick get the same 1/60 s, so code that reads either one sees the same
        // time pass.
        clock.get()->advance(1.0 / 60);
        engine.tick(1.0 / 60);
    }

    GameObject* button(const std::string& name, Vec2 size, Vec2 offset, GameObject* parent = nullptr) {
        GameObject* obj = engine.createObject(name, parent);
        obj->rect().centreIn(size, offset);
        obj->addComponent<Image>();
        // Records the object handed to the handler rather than the one created here, so the list
        // shows whom the button believes was pressed.
        obj->addComponent<Button>()->onClick = [this](GameObject* pressed) {
            clicks.push_back(pressed->name());
        };
        return obj;
    }
};

TEST_F(PointerInputTest, PressAndReleaseOverAButtonClicksItOnceAtTheNextFrame) {
    button("ok", {200, 100}, {});
    input.tap(centre);
    // The click must not fire from inside tap(). The second frame below would reveal one that is
    // delivered twice.
    EXPECT_TRUE(clicks.empty());
    frame();
    frame();
    EXPECT_EQ(clicks, std::vector<std::string>{"ok"});
}

TEST_F(PointerInputTest, TopmostActiveButtonTakesThePress) {
    button("under", {400, 400}, {});
    GameObject* over = button("over", {100, 100}, {});
    // Both buttons contain the centre. The frame after this tap delivers the first click while the
    // upper button is still active; once that is inactive, the same tap falls through to the lower
    // one.
    input.tap(centre);
    frame();
    over->setActive(false);
    input.tap(centre);
    frame();
    EXPECT_EQ(clicks, (std::vector<std::string>{"over", "under"}));
}

TEST_F(PointerInputTest, ReleasingElsewhereCancelsThePress) {
    button("a", {100, 100}, {-200, 0});
    button("b", {100, 100}, {200, 0});
    // The first button covers x 710 to 810 and the second 1110 to 1210. Neither a release over the
    // other button nor one over empty canvas may click anything.
    input.pointerDown(centre + Vec2{-200, 0});
    input.pointerUp(centre + Vec2{200, 0});
    input.pointerDown(centre + Vec2{-200, 0});
    input.pointerUp(centre + Vec2{0, 300});
    frame();
    EXPECT_TRUE(clicks.empty());
}

TEST_F(PointerInputTest, HitTestingFollowsTurnedAndScaledParents) {
    GameObject* parent = engine.createObject("parent");
    // There is no mask here, so a child can be hit well outside its parent's 10 x 10 rectangle.
    parent->rect().centreIn({10, 10});
    parent->setLocalRotation(90);
    parent->setLocalScale({2, 2, 1});
    // 100 x 50 at (100, 0) in the parent's space: on the canvas 100 wide and 200 tall, 200 above the centre.
    button("turned", {100, 50}, {100, 0}, parent);

    // The button covers x 910 to 1010 and y 640 to 840. These taps, at (960, 830) and (1000, 740),
    // are inside only if both the turn and the scale are applied.
    input.tap(centre + Vec2{0, 200 + 90});
    input.tap(centre + Vec2{40, 200});
    frame();
    EXPECT_EQ(clicks, (std::vector<std::string>{"turned", "turned"}));

    clicks.clear();
    input.tap(centre + Vec2{200, 0});  // where it would be without the turn
    // x = 1020 is 10 past the right edge; it would hit if the button were still 200 wide.
    input.tap(centre + Vec2{60, 200});
    frame();
    EXPECT_TRUE(clicks.empty());
}

class ScrollTest : public PointerInputTest {
  protected:
    GameObject* viewport = nullptr;
    GameObject* content = nullptr;
    ScrollRect* scroll = nullptr;

    void SetUp() override {
        viewport = engine.createObject("viewport");
        viewport->rect().centreIn({400, 200});
        viewport->addComponent<Image>();
        viewport->addComponent<RectMask>();
        content = engine.createObject("content", viewport);
        // With anchors and pivot in the upper-left corner, an anchored x of 0 is the start of the
        // list. The content is 2000 wide in a viewport of 400, which leaves 1600 to scroll.
        content->rect().anchorMin = content->rect().anchorMax = {0, 1};
        content->rect().pivot = {0, 1};
        content->rect().size = {2000, 200};
        // button() centres the cell, so its anchors are moved to the content's upper-left corner
        // afterwards. Its centre then lies at (760 + 200, 640 - 100) = (960, 540), the centre of
        // the canvas.
        button("cell", {100, 100}, {}, content)->rect().anchorMin = {0, 1};
        content->child(0)->rect().anchorMax = {0, 1};
        content->child(0)->rect().anchoredPosition = {200, -100};
        scroll = viewport->addComponent<ScrollRect>();
        scroll->content = content;
        scroll->vertical = false;
        frame();
    }
    // Left edge on the canvas: 760 at rest, and smaller as the list scrolls towards its end.
    float contentX() const { return content->canvasRect().x; }
};

TEST_F(ScrollTest, DragScrollsWithoutClickingAndCoastsUntilStopped) {
    const float start = contentX();
    const Vec2 press = content->child(0)->canvasRect().center();
    input.pointerDown(press);
    frame();
    for (int i = 1; i <= 4; ++i) {
        // Offsets count from the press, so the pointer moves 40 per frame and 160 in all. The
        // content has to follow the whole way, with nothing lost at the start of the drag.
        input.pointerMove(press + Vec2{-40.f * i, 0});
        frame();
    }
    EXPECT_NEAR(contentX(), start - 160, 0.5);
    // The release lies another 40 to the left, so the content has to pass start - 160. As the
    // press has become a drag, the cell beneath it gets no click.
    input.pointerUp(press + Vec2{-200, 0});
    frame();
    EXPECT_TRUE(clicks.empty());
    const float released = contentX();
    EXPECT_LT(released, start - 160);

    frame();
    frame();
    const float coasting = contentX();
    EXPECT_LT(coasting, released) << "inertia keeps it moving";
    scroll->stopMovement();
    frame();
    frame();
    EXPECT_FLOAT_EQ(contentX(), coasting);
}

TEST_F(ScrollTest, SmallWobbleStillClicks) {
    const Vec2 press = content->child(0)->canvasRect().center();
    input.pointerDown(press);
    // The pointer strays by about 5.8 and then 6.7 units, little enough to remain a tap even on a
    // scrollable list.
    input.pointerMove(press + Vec2{-5, 3});
    input.pointerUp(press + Vec2{-6, 3});
    frame();
    EXPECT_EQ(clicks, std::vector<std::string>{"cell"});
}

TEST_F(ScrollTest, TheWheelMovesTheListUnderThePointerToItsEdgeWithoutCoasting) {
    const float start = contentX();
    input.wheel(centre, {-300, 0});
    EXPECT_FLOAT_EQ(contentX(), start) << "at the next frame's input step";
    frame();
    EXPECT_FLOAT_EQ(contentX(), start - 300);
    // The first turn took the content from 760 to 460. This one asks for 5000 more but stops where
    // the right edges meet: 1160 - 2000 = -840.
    input.wheel(centre, {-5000, 0});
    frame();
    const Rect view = viewport->canvasRect();
    EXPECT_FLOAT_EQ(contentX(), view.xMax() - 2000) << "stopped at the end";
    frame();
    frame();
    EXPECT_FLOAT_EQ(contentX(), view.xMax() - 2000);
    // y = 940 is above the viewport's top at 640. The turn points back towards the start, so a
    // list that took it would visibly leave its end.
    input.wheel({centre.x, centre.y + 400}, {800, 0});
    frame();
    EXPECT_FLOAT_EQ(contentX(), view.xMax() - 2000) << "a wheel beside the list leaves it";
}

TEST_F(ScrollTest, TabReachesACellScrolledOutOfSightAndBringsItIntoView) {
    GameObject* far = button("far", {100, 100}, {}, content);
    far->rect().anchorMin = far->rect().anchorMax = {0, 1};
    far->rect().anchoredPosition = {1500, -100};
    frame();
    const Rect view = viewport->canvasRect();
    ASSERT_FALSE(view.contains(far->canvasRect().center()));
    // The chain is cell, then far. The focus moves at once, but the list scrolls only with the
    // next frame.
    input.focusNext();
    input.focusNext();
    ASSERT_EQ(input.focusedObject(), far);
    frame();
    EXPECT_TRUE(view.contains(far->canvasRect().center()));
    // The button's right edge was at 2310, so the content moves left by 1150, to -390.
    EXPECT_FLOAT_EQ(far->canvasRect().xMax(), view.xMax()) << "moved no further than it takes";
    // Tab wraps round to the cell, which now lies left of the viewport at -240. The list moves
    // back by 1000, just enough to show it at 760.
    input.focusNext();
    frame();
    EXPECT_EQ(input.focusedObject()->name(), "cell");
    EXPECT_FLOAT_EQ(content->child(0)->canvasRect().x, view.x);

    // Under an overlay the list's hidden cells are out of reach as much as its shown ones.
    scroll->setHorizontalNormalizedPosition(0);
    GameObject* overlay = engine.createObject("overlay");
    overlay->rect().stretchToParent();
    overlay->addComponent<Image>();
    input.focusNext();
    EXPECT_EQ(input.focusedObject(), nullptr);
}

TEST_F(ScrollTest, PressStopsACoastingList) {
    scroll->setVelocity({-2000, 0});
    frame();
    const float moving = contentX();
    // No release follows: the press alone must end the coast, and before the next scrolling step,
    // as one more frame at -2000 per second would add about 33.
    input.pointerDown(centre);
    frame();
    frame();
    EXPECT_FLOAT_EQ(contentX(), moving);
}

TEST_F(PointerInputTest, KeysGoToTheFocusedFieldByCodePoint) {
    GameObject* obj = engine.createObject("field");
    obj->rect().centreIn({400, 100});
    obj->addComponent<Image>();
    auto* field = obj->addComponent<InputField>();
    std::vector<std::string> ended;
    field->onEndEdit = [&](const std::string& text) { ended.push_back(text); };

    input.typeText("lost");  // nothing is focused yet
    input.tap(centre);
    EXPECT_TRUE(field->focused);
    // The last letter is one code point but two bytes in UTF-8. The first backspace below removes
    // the s and the second both bytes; removing a single byte would leave a broken sequence.
    input.typeText("caf\xC3\xA9");
    input.typeText("s");
    input.backspace();
    input.backspace();
    frame();
    EXPECT_EQ(field->text(), "caf");
    input.typeText("\xC3\xA9!");
    frame();
    EXPECT_EQ(field->text(), "caf\xC3\xA9!");

    input.tap(centre + Vec2{0, 400});  // a press elsewhere ends the editing
    input.typeText("x");
    frame();
    EXPECT_FALSE(field->focused);
    EXPECT_EQ(field->text(), "caf\xC3\xA9!");
    EXPECT_EQ(ended, std::vector<std::string>{"caf\xC3\xA9!"});
}

TEST_F(PointerInputTest, TabWalksTheUsableControlsAndEnterPressesAFocusedButton) {
    auto field = [&](const std::string& name, Vec2 offset) {
        GameObject* obj = engine.createObject(name);
        obj->rect().centreIn({400, 80}, offset);
        obj->addComponent<Image>();
        return obj->addComponent<InputField>();
    };
    InputField* name = field("name", {0, 300});
    InputField* email = field("email", {0, 200});
    GameObject* send = button("send", {200, 80}, {0, 100});
    GameObject* hidden = button("hidden", {200, 80}, {0, 0});
    hidden->setActive(false);
    // A button under an overlay cannot be reached, so Tab passes it by.
    GameObject* covered = button("covered", {200, 80}, {0, -300});
    GameObject* overlay = engine.createObject("overlay");
    // The overlay spans y 140 to 340 and the button beneath it 200 to 280, so it is wholly covered
    // while the other controls stay clear.
    overlay->rect().centreIn({600, 200}, {0, -300});
    overlay->addComponent<Image>();
    std::vector<std::string> announced;
    input.onFocusChanged = [&](GameObject* obj) { announced.push_back(obj ? obj->name() : "none"); };

    // Four steps over three controls: the last one wraps round to the first.
    for (const char* expected : {"name", "email", "send", "name"}) {
        input.focusNext();
        ASSERT_NE(input.focusedObject(), nullptr);
        EXPECT_EQ(input.focusedObject()->name(), expected);
    }
    EXPECT_TRUE(name->focused);
    input.focusNext(true);  // Shift+Tab from the first wraps to the last
    EXPECT_EQ(input.focusedObject(), send);
    EXPECT_FALSE(name->focused);
    EXPECT_EQ(input.focusedField(), nullptr);
    input.typeText("x");  // typing goes nowhere while a button has the focus
    input.enter();
    frame();
    EXPECT_EQ(clicks, std::vector<std::string>{"send"});
    EXPECT_TRUE(name->text().empty() && email->text().empty());
    EXPECT_EQ(announced, (std::vector<std::string>{"name", "email", "send", "name", "send"}));
    // The button component is still there, so it was the overlay that kept Tab away.
    EXPECT_NE(covered->getComponent<Button>(), nullptr);

    // A tap on a field moves the focus there as well; Enter in a single-line field ends the editing.
    input.tap({960, 540 + 200});
    EXPECT_EQ(input.focusedObject(), email->gameObject());
    input.enter();
    EXPECT_EQ(input.focusedObject(), nullptr);
    frame();
    EXPECT_EQ(clicks.size(), 1u);
}

// A popup or the splash may come over a control that already has the keyboard focus: the keys
// must not reach it from under the cover, and reach it again once the cover has gone.
TEST_F(PointerInputTest, AControlACoverComesOverTakesNoKeysUntilItGoes) {
    GameObject* fieldObj = engine.createObject("field");
    fieldObj->rect().centreIn({400, 80}, {0, 200});
    fieldObj->addComponent<Image>();
    auto* field = fieldObj->addComponent<InputField>();
    // In a multi-line field Enter inserts a line break, so an Enter that got past the cover would
    // change the text.
    field->multiLine = true;
    field->setText("ab");
    GameObject* send = button("send", {200, 80}, {0, -200});
    GameObject* cover = engine.createObject("cover");
    cover->rect().stretchToParent();
    cover->addComponent<Image>();
    cover->setActive(false);

    const struct {
        const char* name;
        GameObject* focused;
    } cases[] = {{"field", fieldObj}, {"button", send}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        input.focusControl(c.focused);
        cover->setActive(true);
        input.typeText("x");
        input.backspace();
        input.deleteForward();
        input.enter();
        frame();
        EXPECT_EQ(field->text(), "ab");
        EXPECT_TRUE(clicks.empty());
        cover->setActive(false);
    }
    // The cover does not take the focus away: it is still on the button from the last case, so
    // Enter presses it without a new focusControl().
    input.enter();
    input.focusControl(fieldObj);
    input.typeText("c");
    frame();
    EXPECT_EQ(clicks, std::vector<std::string>{"send"});
    EXPECT_EQ(field->text(), "abc");
}

TEST_F(PointerInputTest, CaretKeysEditInsideTheText) {
    GameObject* obj = engine.createObject("message");
    obj->rect().centreIn({400, 100});
    obj->addComponent<Image>();
    auto* field = obj->addComponent<InputField>();
    field->multiLine = true;
    input.tap(centre);
    // The first edits give Hello, a line break and ok. Two steps back put the caret before the o
    // of ok, which deleteForward() removes. One more step crosses the line break as a single
    // character, so backspace takes the o of Hello.
    input.typeText("Hllo");
    input.caretToStart();
    input.moveCaret(1);
    input.typeText("e");
    input.caretToEnd();
    input.enter();
    input.typeText("ok");
    input.moveCaret(-2);
    input.deleteForward();
    input.moveCaret(-1);
    input.backspace();
    frame();
    EXPECT_EQ(field->text(), "Hell\nk");
}

}  // namespace
}  // namespace wf::test
