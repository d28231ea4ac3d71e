#include "shell/render/shapes.h"

#include <algorithm>
#include <numbers>

namespace wf {

void roundedRectPath(cairo_t* cr, const Rect& r, float radius) {
    const double rad = std::clamp<double>(radius, 0, std::min(r.width, r.height) / 2.0);
    if (rad <= 0) {
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        return;
    }
    constexpr double half = std::numbers::pi / 2;
    // Space is +y up here, so the arcs go round counter-clockwise from the lower-right corner.
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.xMax() - rad, r.y + rad, rad, -half, 0);
    cairo_arc(cr, r.xMax() - rad, r.yMax() - rad, rad, 0, half);
    cairo_arc(cr, r.x + rad, r.yMax() - rad, rad, half, 2 * half);
    cairo_arc(cr, r.x + rad, r.y + rad, rad, 2 * half, 3 * half);
    cairo_close_path(cr);
}

cairo_matrix_t toCairo(const Affine2& m) {
    cairo_matrix_t c;
    cairo_matrix_init(&c, m.a, m.b, m.c, m.d, m.tx, m.ty);
    return c;
}

}  // namespace wf
