#pragma once

#include <functional>
#include <string_view>

#include "engine/math.h"
#include "engine/ref.h"

namespace wf {

class Engine;
class GameObject;
class InputField;
class ScrollRect;

// Turns pointer and key events (already in canvas units) into engine input. Everything that runs
// the app's handlers is queued for step 2 of the next frame, as the frame order says.
//
// A press and release over the same button clicks it once. A press that moves further than
// `dragThreshold` inside a scroll view becomes a drag of that view instead and clicks nothing; on
// release the view coasts with its inertia. A press on an input field focuses it, a press anywhere
// else ends the editing; typed text, the caret keys and deletion go to the focused field, at its
// caret. Tab and Shift+Tab move the focus along the scene's focus chain (engine/input/focus_chain.h) over
// the inputs and buttons that can be used now; Enter on a focused button presses it.
class PointerInput {
  public:
    float dragThreshold = 12;

    explicit PointerInput(Engine& engine) : m_engine(engine) {}

    void pointerDown(Vec2 canvasPoint);
    void pointerMove(Vec2 canvasPoint);
    void pointerUp(Vec2 canvasPoint);
    // A press and release at one point.
    void tap(Vec2 canvasPoint);
    // A mouse wheel or touchpad scroll over `canvasPoint`: the scroll view under it moves its
    // content by `canvasDelta` (+y brings what lies below into view).
    void wheel(Vec2 canvasPoint, Vec2 canvasDelta);

    // UTF-8 text from the keyboard (one key, a pasted run or an input method's commit), inserted at
    // the focused field's caret.
    void typeText(std::string_view utf8);
    void backspace();
    void deleteForward();
    // Arrow keys: the caret by code points; Home and End.
    void moveCaret(int codePoints);
    void caretToStart();
    void caretToEnd();
    // Enter: presses a focused button; in a multi-line field a new line, otherwise the end of editing.
    void enter();
    // Tab (Shift+Tab backwards): the next control of the focus chain, wrapping around.
    void focusNext(bool backwards = false);

    // Focuses `field` (null: none); the one that loses focus reports its end of editing.
    void focus(InputField* field);
    // Focuses a control of the chain: an input field's object or a button (null: none).
    void focusControl(GameObject* control);
    InputField* focusedField() const { return m_focused.get(); }
    // The control that has the keyboard focus (a field's object or a button); null for none.
    GameObject* focusedObject() const { return m_focusedControl.get(); }
    // Runs whenever the focused control changes, with the new one (null for none).
    std::function<void(GameObject* focused)> onFocusChanged;
    bool pressed() const { return m_pressed; }
    bool dragging() const { return m_dragging; }

  private:
    Engine& m_engine;
    // Posts `edit` for the focused field, to run at the next frame's input step.
    void editFocused(std::function<void(InputField&)> edit);

    Ref<InputField> m_focused;
    Ref<GameObject> m_focusedControl;
    Ref<GameObject> m_pressButton;
    Ref<ScrollRect> m_scroll;
    Vec2 m_pressPoint{};
    Vec2 m_lastPoint{};
    bool m_pressed = false;
    bool m_dragging = false;
};

}  // namespace wf
