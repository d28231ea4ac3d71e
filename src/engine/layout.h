#pragma once

#include <functional>

#include "engine/math.h"

namespace wf {

class GameObject;
class Text;

// Measures a text's size in canvas units when laid out at `width` (<= 0: unbounded). The shell
// installs one backed by its font renderer; the default assumes 0.5 em per character and
// 1.2 em per line, with wrapping at `width`.
using TextMeasurer = std::function<Vec2(const Text& text, float width)>;
Vec2 estimateTextSize(const Text& text, float width);

// Immediate layout pass over `obj`'s subtree (what frame step 6 does for the whole tree): texts
// with fitToText are measured, layout groups size and place their children, groups with
// fitToContents resize their object. Children are laid out before their parent's group places
// them, so nested fitted groups report their final size upwards in the same pass.
void rebuildLayoutNow(GameObject* obj);

}  // namespace wf
