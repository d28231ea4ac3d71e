#pragma once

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
// else ends the editing; typed text and backspace go to the focused field.
class PointerInput {
  public:
    float dragThreshold = 12;

    explicit PointerInput(Engine& engine) : m_engine(engine) {}

    void pointerDown(Vec2 canvasPoint);
    void pointerMove(Vec2 canvasPoint);
    void pointerUp(Vec2 canvasPoint);
    // A press and release at one point.
    void tap(Vec2 canvasPoint);

    // UTF-8 text from the keyboard (one key or a pasted run).
    void typeText(std::string_view utf8);
    void backspace();
    // Enter: a new line in a multi-line field, otherwise the end of editing.
    void enter();

    // Focuses `field` (null: none); the one that loses focus reports its end of editing.
    void focus(InputField* field);
    InputField* focusedField() const { return m_focused.get(); }
    bool pressed() const { return m_pressed; }
    bool dragging() const { return m_dragging; }

  private:
    Engine& m_engine;
    Ref<InputField> m_focused;
    Ref<GameObject> m_pressButton;
    Ref<ScrollRect> m_scroll;
    Vec2 m_pressPoint{};
    Vec2 m_lastPoint{};
    bool m_pressed = false;
    bool m_dragging = false;
};

}  // namespace wf
