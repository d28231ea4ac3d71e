#pragma once

#include <vector>

namespace wf {

class GameObject;

// The controls that take keyboard focus, in drawing order: objects active in the hierarchy with an
// interactable InputField or Button with a handler whose centre, inside the canvas, a press would
// reach. So the controls under an open
// overlay, and those scaled to nothing, are left out, and Tab walks only what can be used now.
std::vector<GameObject*> focusChain(GameObject* root);

// A control of a scroll view's content counts while the view itself shows, even where the view
// has scrolled it out of sight; scrollFocusIntoView then brings it in.
//
// Whether `obj` is in the chain now (a focus kept from before may have been covered since).
bool inFocusChain(GameObject* root, GameObject* obj);

// The control after `current` in the chain (before it, `backwards`), wrapping around; the first
// (last) one when `current` is not in the chain; null when the chain is empty.
GameObject* nextInFocusChain(GameObject* root, const GameObject* current, bool backwards = false);

// Scrolls every scroll view that holds `obj` so that it shows, as a control taking the keyboard
// focus needs.
void scrollFocusIntoView(GameObject* obj);

}  // namespace wf
