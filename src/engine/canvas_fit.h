#pragma once

#include "engine/math.h"

namespace wf {

// A rectangle of window pixels: origin at the window's top left, +y down.
struct PixelRect {
    float left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const PixelRect& a, const PixelRect& b) = default;
};

// How the fixed reference canvas sits in a window: scaled uniformly to fit, centred, with bars
// (letterbox or pillarbox) on the sides that are left over. The renderer draws through it, the
// window maps its pointer through it, and the core frames native views (web views) to scene
// rectangles through it.
struct CanvasFit {
    Vec2 canvas{1920, 1080};
    float scale = 1;
    float offsetX = 0;  // window pixels from the left edge to the canvas
    float offsetY = 0;  // window pixels from the top edge to the canvas

    static CanvasFit fit(Vec2 canvasSize, int windowWidth, int windowHeight);

    // Window pixels (origin top-left, +y down) to canvas units (origin lower-left, +y up).
    Vec2 toCanvas(Vec2 windowPixel) const;
    Vec2 toWindow(Vec2 canvasPoint) const;
    // A canvas rectangle (such as GameObject::canvasRect()) in window pixels.
    PixelRect toWindowRect(const Rect& canvasRect) const;
};

}  // namespace wf
