#pragma once

#include <functional>

namespace wf {

class GameObject;

// Escape and the quit shortcut go to the topmost active behaviour that takes them: the scene is
// searched in reverse drawing order (later siblings and children before what lies under them), so
// a popup over the settings panel answers before the panel, and the panel before the screen.

// False when nothing took the key.
bool pressCancelKey(GameObject* root);
// Without a behaviour that takes it, `quit` runs at once.
void pressQuitKey(GameObject* root, const std::function<void()>& quit);

}  // namespace wf
