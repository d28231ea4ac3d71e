/*
 * Turns a fit into a cairo matrix that puts canvas y 0 at the fitted area's bottom edge.
 */
#include "shell/render/canvas_matrix.h"

namespace wf {

cairo_matrix_t canvasMatrix(const CanvasFit& fit) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, fit.scale, 0, 0, -fit.scale, fit.offsetX, fit.offsetY + fit.canvas.y * fit.scale);
    return m;
}

}  // namespace wf
