#pragma once

#include <string>

namespace wf {

class GameObject;

// The object tree as text, one object a line, indented two blanks per level:
//   Name #index [active|inactive] rect=(x, y, w, h) image text="..." field="..." button ...
// The rectangle is the object's bounds on the canvas (+y up); "[inactive]" marks an object whose
// own flag is off, "[hidden]" one that is on below an inactive parent.
std::string dumpScene(const GameObject& root);

}  // namespace wf
