#include "icon_painter.h"

#include <cairo-svg.h>

#include <stdexcept>

#include "canvas.h"
#include "creature_painter.h"

namespace wf::art {
namespace fs = std::filesystem;

namespace {

// The icon is designed on a 128-unit square, with the rounded-square outline launchers expect and
// a margin for its shadow.
constexpr double DESIGN = 128;
const int PNG_SIZES[] = {16, 24, 32, 48, 64, 128, 256, 512};

// A brown wren perched on an open book, on the app's blue.
void drawIcon(cairo_t* cr) {
    const Rgb blue{0.0, 0.53, 0.8};
    const Rgb paper{1.0, 0.98, 0.92};
    const Rgb ink{0.17, 0.15, 0.2};
    roundedRect(cr, 8, 10, 112, 108, 26);
    setColour(cr, blue.darker(0.35));
    cairo_fill(cr);
    roundedRect(cr, 8, 6, 112, 108, 26);
    setColour(cr, blue);
    cairo_fill(cr);

    // The book: two pages curving up from the fold.
    for (const double side : {-1.0, 1.0}) {
        cairo_new_path(cr);
        cairo_move_to(cr, 64, 98);
        cairo_curve_to(cr, 64 + side * 14, 90, 64 + side * 30, 90, 64 + side * 44, 96);
        cairo_line_to(cr, 64 + side * 44, 76);
        cairo_curve_to(cr, 64 + side * 30, 70, 64 + side * 14, 70, 64, 78);
        cairo_close_path(cr);
        fillAndStroke(cr, paper, ink, 3);
    }
    paintCreature(cr, "hen", {0.62, 0.42, 0.25}, 62, 48, 30);
}

void writePng(const fs::path& file, int size) {
    Canvas c(size, size);
    cairo_scale(c.cr(), size / DESIGN, size / DESIGN);
    drawIcon(c.cr());
    c.save(file);
}

void writeSvg(const fs::path& file) {
    cairo_surface_t* surface = cairo_svg_surface_create(file.c_str(), DESIGN, DESIGN);
    // Icon themes measure in pixels; cairo's default unit is the point.
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
    cairo_t* cr = cairo_create(surface);
    drawIcon(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + file.string() + ": " + cairo_status_to_string(status));
}

}  // namespace

void paintIcon(const fs::path& dir, const std::string& id) {
    fs::create_directories(dir / "scalable" / "apps");
    writeSvg(dir / "scalable" / "apps" / (id + ".svg"));
    for (const int size : PNG_SIZES) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        fs::create_directories(dir / folder / "apps");
        writePng(dir / folder / "apps" / (id + ".png"), size);
    }
}

}  // namespace wf::art
