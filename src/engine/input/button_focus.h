#pragma once

#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/input/focus_neighbour.h"
#include "engine/ref.h"

namespace wf {

class Engine;
class GameObject;

// A keyboard way through the screen's controls, for people who do not use a pointer and for screen
// readers: Tab and Shift+Tab go along the scene's focus chain (engine/input/focus_chain.h: the inputs and
// buttons a tap could reach now, so a popup's buttons alone while it covers the screen), Enter
// presses the focused button, and the arrow keys move to the neighbouring control that way. The
// window hands a focused input field to its PointerInput.
class ButtonFocus {
  public:
    explicit ButtonFocus(Engine& engine) : m_engine(engine) {}

    // The focus chain: active, interactable inputs and buttons a tap at their centre would reach.
    std::vector<GameObject*> reachable() const;
    // The next (or previous) reachable button after the focused one, wrapping round; the first
    // (or last) when the focused one is gone or covered. No focus when nothing is reachable.
    void move(bool backwards);
    // The neighbouring control in `direction` (engine/input/focus_neighbour.h), scrolled into
    // view; the focus stays where it is when none lies that way.
    void moveToward(FocusDirection direction);
    // The focused control while a tap could still reach it; null otherwise.
    GameObject* focused() const;
    // Clicks the focused button at the next frame's input step; false when there is none.
    bool press();
    void clear() { m_focused.reset(); }
    // Where Tab goes on from, when the focus came by a tap.
    void setFocused(GameObject* obj) { m_focused = obj; }

  private:
    Engine& m_engine;
    Ref<GameObject> m_focused;
};

// What a screen reader says for a button: its first shown text, else its name in words, numbered
// when siblings share it ("icon 2").
std::string accessibleLabel(const GameObject& button);

}  // namespace wf
