#pragma once

#include "engine/component.h"

namespace wf {

// Clips drawing and hit testing of the object's children to its rectangle (a scroll viewport).
class RectMask : public Cloneable<RectMask> {};

}  // namespace wf
