#include "icon_painter.h"

#include <cairo-svg.h>

#include <cmath>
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

// One page of the open book, curving up from the fold at x 64; `side` -1 is the left page.
void pagePath(cairo_t* cr, double side) {
    cairo_new_path(cr);
    cairo_move_to(cr, 64, 98);
    cairo_curve_to(cr, 64 + side * 14, 90, 64 + side * 30, 90, 64 + side * 44, 96);
    cairo_line_to(cr, 64 + side * 44, 76);
    cairo_curve_to(cr, 64 + side * 30, 70, 64 + side * 14, 70, 64, 78);
    cairo_close_path(cr);
}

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

    for (const double side : {-1.0, 1.0}) {
        pagePath(cr, side);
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

// The symbolic icon for panels and lists that tint icons to their text: one flat colour on a
// 16-unit square, the same book and bird in silhouette.
constexpr double SYMBOLIC_DESIGN = 16;
void drawSymbolicIcon(cairo_t* cr) {
    cairo_set_source_rgb(cr, 0.18, 0.2, 0.21);
    // The icon's own book, drawn at this size and lowered to leave the bird room.
    cairo_save(cr);
    cairo_scale(cr, SYMBOLIC_DESIGN / DESIGN, SYMBOLIC_DESIGN / DESIGN);
    cairo_translate(cr, 0, 20);
    for (const double side : {-1.0, 1.0}) {
        pagePath(cr, side);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    // Body, head, beak and the wren's raised tail.
    cairo_arc(cr, 7.5, 7, 3.2, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_arc(cr, 10.2, 4.2, 1.9, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_move_to(cr, 11.8, 3.6);
    cairo_line_to(cr, 14, 4.2);
    cairo_line_to(cr, 11.8, 4.9);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_move_to(cr, 5.2, 5.6);
    cairo_line_to(cr, 2.2, 1.6);
    cairo_line_to(cr, 4.2, 7.6);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void writeSvg(const fs::path& file, double design, void (*draw)(cairo_t*)) {
    cairo_surface_t* surface = cairo_svg_surface_create(file.c_str(), design, design);
    // Icon themes measure in pixels; cairo's default unit is the point.
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
    cairo_t* cr = cairo_create(surface);
    draw(cr);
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
    writeSvg(dir / "scalable" / "apps" / (id + ".svg"), DESIGN, drawIcon);
    fs::create_directories(dir / "symbolic" / "apps");
    writeSvg(dir / "symbolic" / "apps" / (id + "-symbolic.svg"), SYMBOLIC_DESIGN, drawSymbolicIcon);
    for (const int size : PNG_SIZES) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        fs::create_directories(dir / folder / "apps");
        writePng(dir / folder / "apps" / (id + ".png"), size);
    }
}

}  // namespace wf::art
