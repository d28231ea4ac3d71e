#pragma once

#include <string>
#include <vector>

#include "engine/ref.h"

namespace wf {

class Engine;
class GameObject;

// A keyboard way through the screen's buttons, for people who do not use a pointer and for screen
// readers: Tab and Shift+Tab go through the buttons a tap could press now (so a popup's buttons
// alone while it covers the screen), Enter presses the one with the focus.
class ButtonFocus {
  public:
    explicit ButtonFocus(Engine& engine) : m_engine(engine) {}

    // Active, interactable buttons that a tap at their centre would press, in drawing order.
    std::vector<GameObject*> reachable() const;
    // The next (or previous) reachable button after the focused one, wrapping round; the first
    // (or last) when the focused one is gone or covered. No focus when nothing is reachable.
    void move(bool backwards);
    // The focused button while a tap could still press it; null otherwise.
    GameObject* focused() const;
    // Clicks the focused button at the next frame's input step; false when there is none.
    bool press();
    void clear() { m_focused.reset(); }

  private:
    Engine& m_engine;
    Ref<GameObject> m_focused;
};

// What a screen reader says for a button: its first shown text, else its name in words, numbered
// when siblings share it ("icon 2").
std::string accessibleLabel(const GameObject& button);

}  // namespace wf
