/*
 * Computes the uniform scale and centring offsets for a window, then converts points and
 * rectangles both ways, flipping y.
 */
#include "engine/canvas_fit.h"

#include <algorithm>

namespace wf {

CanvasFit CanvasFit::fit(Vec2 canvasSize, int windowWidth, int windowHeight) {
    CanvasFit f;
    f.canvas = canvasSize;
    // The default scale of 1 stays, so toCanvas does not divide by zero.
    if (canvasSize.x <= 0 || canvasSize.y <= 0 || windowWidth <= 0 || windowHeight <= 0)
        return f;
    const float w = static_cast<float>(windowWidth);
    const float h = static_cast<float>(windowHeight);
    // The smaller ratio fits both sides: 1920x1080 in a 960x1080 window gives 0.5, with offsets 0
    // and 270.
    f.scale = std::min(w / canvasSize.x, h / canvasSize.y);
    f.offsetX = (w - canvasSize.x * f.scale) / 2;
    f.offsetY = (h - canvasSize.y * f.scale) / 2;
    return f;
}

Vec2 CanvasFit::toCanvas(Vec2 p) const {
    return {(p.x - offsetX) / scale, canvas.y - (p.y - offsetY) / scale};
}

Vec2 CanvasFit::toWindow(Vec2 p) const {
    return {offsetX + p.x * scale, offsetY + (canvas.y - p.y) * scale};
}

PixelRect CanvasFit::toWindowRect(const Rect& r) const {
    // The canvas rectangle's upper-left corner is the window rectangle's top left.
    const Vec2 topLeft = toWindow(Vec2{r.x, r.yMax()});
    return {topLeft.x, topLeft.y, r.width * scale, r.height * scale};
}

}  // namespace wf
