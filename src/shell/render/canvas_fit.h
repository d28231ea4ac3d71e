#pragma once

#include <cairo.h>

#include "engine/math.h"

namespace wf {

// How the fixed reference canvas sits in a window: scaled uniformly to fit, centred, with bars
// (letterbox or pillarbox) on the sides that are left over.
struct CanvasFit {
    Vec2 canvas{1920, 1080};
    float scale = 1;
    float offsetX = 0;  // window pixels from the left edge to the canvas
    float offsetY = 0;  // window pixels from the top edge to the canvas

    static CanvasFit fit(Vec2 canvasSize, int windowWidth, int windowHeight);

    // Window pixels (origin top-left, +y down) to canvas units (origin lower-left, +y up).
    Vec2 toCanvas(Vec2 windowPixel) const;
    Vec2 toWindow(Vec2 canvasPoint) const;
    // The cairo matrix that draws canvas units into window pixels, flipping y.
    cairo_matrix_t matrix() const;
};

}  // namespace wf
