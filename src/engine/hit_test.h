#pragma once

#include "engine/math.h"

namespace wf {

class GameObject;
class Button;

// The topmost object under `canvasPoint` that takes presses (an Image or Text with raycastTarget,
// or any object with a Button or InputField), searching `root`'s active subtree in drawing order
// (children over parents, later siblings over earlier ones). RectMask parents clip. Null if none.
GameObject* hitTest(GameObject* root, Vec2 canvasPoint);
// The nearest Button on `hit` or above it, the one a press on `hit` clicks.
Button* buttonForHit(GameObject* hit);

}  // namespace wf
