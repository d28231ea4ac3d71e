#pragma once

#include <cairo.h>

#include "engine/math.h"

namespace wf {

// Adds a rectangle with rounded corners to the current path; the radius is clamped to half the
// shorter side, and 0 gives a plain rectangle.
void roundedRectPath(cairo_t* cr, const Rect& r, float radius);

cairo_matrix_t toCairo(const Affine2& m);

}  // namespace wf
