#pragma once

#include <cairo.h>

#include "engine/canvas_fit.h"

namespace wf {

// The cairo matrix that draws canvas units into window pixels, flipping y.
cairo_matrix_t canvasMatrix(const CanvasFit& fit);

}  // namespace wf
