#include "lesson_menu_painter.h"

#include "canvas.h"

namespace wf::art {
namespace fs = std::filesystem;

namespace {

const Rgb WHITE{1, 1, 1};
const Rgb SHADE{0.2, 0.2, 0.24};

void line(cairo_t* cr, double x0, double y0, double x1, double y1, double width) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    setColour(cr, SHADE);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// A tinted disc with a plus (closed) or a minus (open) in it.
void branchIcon(const fs::path& file, bool open) {
    Canvas c(128, 128);
    cairo_t* cr = c.cr();
    ellipse(cr, 64, 64, 58, 58);
    setColour(cr, WHITE);
    cairo_fill(cr);
    line(cr, 36, 64, 92, 64, 14);
    if (!open)
        line(cr, 64, 36, 64, 92, 14);
    c.save(file);
}

// A tinted sheet with a folded corner and three lines of text.
void pageIcon(const fs::path& file) {
    Canvas c(128, 128);
    cairo_t* cr = c.cr();
    cairo_move_to(cr, 26, 10);
    cairo_line_to(cr, 80, 10);
    cairo_line_to(cr, 104, 34);
    cairo_line_to(cr, 104, 118);
    cairo_line_to(cr, 26, 118);
    cairo_close_path(cr);
    setColour(cr, WHITE);
    cairo_fill(cr);
    for (int k = 0; k < 3; ++k)
        line(cr, 42, 56 + k * 20, 88, 56 + k * 20, 8);
    c.save(file);
}

}  // namespace

void paintLessonMenu(const fs::path& dir) {
    branchIcon(dir / "menu_closed.png", false);
    branchIcon(dir / "menu_open.png", true);
    pageIcon(dir / "menu_page.png");
}

}  // namespace wf::art
