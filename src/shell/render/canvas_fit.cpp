/*
 * Fits a canvas into a window with one uniform scale and two centring offsets; the conversions and
 * the matrix all apply that same mapping, so they must change together.
 */
#include "shell/render/canvas_fit.h"

#include <algorithm>

namespace wf {

CanvasFit CanvasFit::fit(Vec2 canvasSize, int windowWidth, int windowHeight) {
    CanvasFit f;
    f.canvas = canvasSize;
    // An empty size keeps scale 1 and zero offsets, so toCanvas still has a nonzero divisor.
    if (canvasSize.x <= 0 || canvasSize.y <= 0 || windowWidth <= 0 || windowHeight <= 0)
        return f;
    const float w = static_cast<float>(windowWidth);
    const float h = static_cast<float>(windowHeight);
    // The smaller ratio wins: 1920x1080 in a 960x1000 window gives min(0.5, 0.93) = 0.5 and
    // offsetY 230.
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

cairo_matrix_t CanvasFit::matrix() const {
    cairo_matrix_t m;
    cairo_matrix_init(&m, scale, 0, 0, -scale, offsetX, offsetY + canvas.y * scale);
    return m;
}

}  // namespace wf
