/*
 * Draws the app's interface pictures with cairo, one function per picture, each on its own Canvas
 * that is saved to the given path at the end. The painters share a palette and a few helpers for
 * discs, stars and stroked lines, and keep no state between pictures. Within a picture the cairo
 * context carries the current path: filling or stroking uses it up, so a shape is built, painted,
 * and only then is the next one begun. Later shapes cover earlier ones, which makes the order of
 * the drawing calls matter.
 */
#include "ui_painter.h"

#include <cmath>

#include "canvas.h"
#include "creature_painter.h"

namespace wf::art {
namespace fs = std::filesystem;

namespace {

const Rgb INK{0.17, 0.15, 0.2};
const Rgb WHITE{1, 1, 1};
const Rgb BLUE{0.0, 0.53, 0.8};
const Rgb ORANGE{0.94, 0.38, 0.29};
const Rgb RED{0.86, 0.2, 0.22};
const Rgb GREEN{0.05, 0.5, 0.24};
const Rgb YELLOW{1.0, 0.8, 0.2};

void disc(cairo_t* cr, double size, Rgb fill) {
    ellipse(cr, size / 2, size / 2, size * 0.45, size * 0.45);
    fillAndStroke(cr, fill, WHITE, size * 0.05);
}

// cairo_stroke empties the path, so callers collect all segments of one colour and width and call
// this once.
void stroke(cairo_t* cr, Rgb c, double width) {
    setColour(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void badgeDownload(const fs::path& file) {
    Canvas c(128, 128);
    disc(c.cr(), 128, BLUE);
    cairo_move_to(c.cr(), 64, 30);
    cairo_line_to(c.cr(), 64, 80);
    cairo_move_to(c.cr(), 42, 60);
    cairo_line_to(c.cr(), 64, 82);
    cairo_line_to(c.cr(), 86, 60);
    cairo_move_to(c.cr(), 38, 98);
    cairo_line_to(c.cr(), 90, 98);
    stroke(c.cr(), WHITE, 11);
    c.save(file);
}

void badgeUpdate(const fs::path& file) {
    Canvas c(128, 128);
    cairo_t* cr = c.cr();
    disc(cr, 128, ORANGE);
    for (int half = 0; half < 2; ++half) {
        // Each half circle is shortened by 0.35 rad at both ends: the arcs run from 0.35 to 2.79
        // and from 3.49 to 5.93. The 0.7 rad gaps leave room for the arrowheads.
        const double a0 = half * M_PI + 0.35, a1 = a0 + M_PI - 0.7;
        // cairo_arc draws a line from any current point to the arc's start, so the path is emptied
        // first.
        cairo_new_path(cr);
        cairo_arc(cr, 64, 64, 32, a0, a1);
        stroke(cr, WHITE, 10);
        const double x = 64 + 32 * std::cos(a1), y = 64 + 32 * std::sin(a1);
        const double tx = -std::sin(a1), ty = std::cos(a1);  // direction of travel at the arc's end
        // The tip lies 14 units ahead along the tangent, the two base corners 13 units to either
        // side across it. For the first arc the end is about (34, 75) and the tip about (29, 62),
        // heading up the left side because y grows downwards.
        cairo_move_to(cr, x + tx * 14, y + ty * 14);
        cairo_line_to(cr, x - ty * 13, y + tx * 13);
        cairo_line_to(cr, x + ty * 13, y - tx * 13);
        cairo_close_path(cr);
        setColour(cr, WHITE);
        cairo_fill(cr);
    }
    c.save(file);
}

void badgeDelete(const fs::path& file) {
    Canvas c(128, 128);
    cairo_t* cr = c.cr();
    disc(cr, 128, RED);
    roundedRect(cr, 42, 48, 44, 50, 6);
    stroke(cr, WHITE, 8);
    cairo_move_to(cr, 34, 40);
    cairo_line_to(cr, 94, 40);
    cairo_move_to(cr, 54, 32);
    cairo_line_to(cr, 74, 32);
    cairo_move_to(cr, 57, 60);
    cairo_line_to(cr, 57, 86);
    cairo_move_to(cr, 71, 60);
    cairo_line_to(cr, 71, 86);
    stroke(cr, WHITE, 7);
    c.save(file);
}

void kindReaders(const fs::path& file) {
    Canvas c(160, 160);
    cairo_t* cr = c.cr();
    // Both pages come from the same numbers, mirrored about the fold at x 80: the outer edges lie
    // at 80 - 62 = 18 and 80 + 62 = 142.
    for (int side : {-1, 1}) {
        cairo_move_to(cr, 80, 46);
        cairo_curve_to(cr, 80 + side * 20, 34, 80 + side * 45, 34, 80 + side * 62, 42);
        cairo_line_to(cr, 80 + side * 62, 122);
        cairo_curve_to(cr, 80 + side * 45, 114, 80 + side * 20, 114, 80, 126);
        cairo_close_path(cr);
        fillAndStroke(cr, side < 0 ? BLUE.lighter(0.2) : BLUE, WHITE, 6);
        // Drawn after the page's fill, which would cover them. The outer end of each line is 2
        // units higher than the inner one, to go with the page's curve.
        for (int k = 0; k < 3; ++k) {
            cairo_move_to(cr, 80 + side * 16, 64 + k * 18);
            cairo_line_to(cr, 80 + side * 48, 62 + k * 18);
        }
        stroke(cr, WHITE, 5);
    }
    c.save(file);
}

void kindFlashcards(const fs::path& file) {
    Canvas c(160, 160);
    cairo_t* cr = c.cr();
    cairo_save(cr);
    // The origin moves to the canvas centre so that the back card turns about that point; -0.2 rad
    // is about 11 degrees anticlockwise on screen. The restore puts the axes upright again for the
    // front card, which is drawn second and overlaps it.
    cairo_translate(cr, 80, 80);
    cairo_rotate(cr, -0.2);
    roundedRect(cr, -50, -58, 88, 110, 12);
    fillAndStroke(cr, ORANGE.lighter(0.3), WHITE, 6);
    cairo_restore(cr);
    roundedRect(c.cr(), 42, 30, 88, 110, 12);
    fillAndStroke(cr, ORANGE, WHITE, 6);
    centredText(cr, "ab", 86, 100, 48, WHITE);
    c.save(file);
}

void kindSongs(const fs::path& file) {
    Canvas c(160, 160);
    cairo_t* cr = c.cr();
    ellipse(cr, 52, 118, 20, 15);
    ellipse(cr, 112, 104, 20, 15);
    setColour(cr, GREEN);
    cairo_fill(cr);
    // Stem, beam and stem form one open path. The second beam further down keeps the same slope,
    // rising 14 units over the 60 between the stems.
    cairo_move_to(cr, 70, 118);
    cairo_line_to(cr, 70, 40);
    cairo_line_to(cr, 130, 26);
    cairo_line_to(cr, 130, 104);
    stroke(cr, GREEN, 9);
    cairo_move_to(cr, 70, 58);
    cairo_line_to(cr, 130, 44);
    stroke(cr, GREEN, 14);
    c.save(file);
}

// Points down; the home screen turns it to point left or right as the menu opens and closes.
void menuArrow(const fs::path& file) {
    Canvas c(96, 96);
    cairo_t* cr = c.cr();
    ellipse(cr, 48, 48, 44, 44);
    setColour(cr, INK, 0.55);
    cairo_fill(cr);
    // The chevron spans x 28 to 68 and y 38 to 60, close to centred on the disc, so it stays in
    // place when turned about the middle.
    cairo_move_to(cr, 28, 38);
    cairo_line_to(cr, 48, 60);
    cairo_line_to(cr, 68, 38);
    stroke(cr, WHITE, 10);
    c.save(file);
}

// Ten corners 36 degrees apart alternate between the outer radius and 0.45 of it, beginning
// straight up at -90 degrees. With `outer` 58 the inner corners lie at 26.1. The first
// cairo_line_to acts as a move because the path is empty.
void star(cairo_t* cr, double cx, double cy, double outer, Rgb fill) {
    cairo_new_path(cr);
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? outer * 0.45 : outer;
        const double a = -M_PI / 2 + i * M_PI / 5;
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
    fillAndStroke(cr, fill, WHITE, outer * 0.08);
}

void starFile(const fs::path& file) {
    Canvas c(128, 128);
    // The centre sits below the canvas middle because a five-pointed star reaches further up than
    // down: here from y 10 to about 115.
    star(c.cr(), 64, 68, 58, YELLOW);
    c.save(file);
}

void logo(const fs::path& file) {
    Canvas c(640, 220);
    cairo_t* cr = c.cr();
    roundedRect(cr, 6, 6, 628, 208, 60);
    fillAndStroke(cr, BLUE, WHITE, 8);
    // A small brown wren on the left, made from the creature painter's bird.
    paintCreature(cr, "hen", {0.62, 0.42, 0.25}, 110, 115, 70);
    // Centred at x 390 instead of the canvas middle at 320, to clear the bird, which takes up
    // roughly x 40 to 180.
    centredText(cr, "Wrenfold", 390, 140, 96, WHITE);
    c.save(file);
}

void loadingDot(const fs::path& file) {
    Canvas c(48, 48);
    // The gradient runs from radius 4 to 22, so the 0.6 stop falls at 4 + 0.6 × 18 = 14.8. The dot
    // is nearly opaque up to there and fades to nothing at its edge.
    cairo_pattern_t* glow = cairo_pattern_create_radial(24, 24, 4, 24, 24, 22);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(glow, 0.6, 1, 1, 1, 0.9);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 1, 0);
    cairo_arc(c.cr(), 24, 24, 22, 0, 2 * M_PI);
    cairo_set_source(c.cr(), glow);
    cairo_fill(c.cr());
    // The context holds its own reference to the pattern; this drops the one from its creation.
    cairo_pattern_destroy(glow);
    c.save(file);
}

// The teaching-resources panel's background, stretched over the page's panel.
void panel(const fs::path& file) {
    Canvas c(800, 640);
    cairo_t* cr = c.cr();
    roundedRect(cr, 10, 10, 780, 620, 70);
    fillAndStroke(cr, {1, 0.97, 0.88}, ORANGE, 14);
    roundedRect(cr, 34, 34, 732, 572, 52);
    stroke(cr, YELLOW, 5);
    // The first element spells out std::pair so that the braced ones after it have a type to take.
    // The stars sit 70 units in from the canvas edges, so their positions change with its size.
    for (auto [x, y] : {std::pair{70, 70}, {730, 70}, {70, 570}, {730, 570}}) {
        star(cr, x, y, 22, YELLOW);
    }
    c.save(file);
}

// The send button of the e-mail form: an envelope, shown at 95 × 80.
void linkImage(const fs::path& file) {
    Canvas c(190, 160);
    cairo_t* cr = c.cr();
    roundedRect(cr, 14, 26, 162, 112, 16);
    fillAndStroke(cr, BLUE, WHITE, 8);
    cairo_move_to(cr, 20, 34);
    cairo_line_to(cr, 95, 92);
    cairo_line_to(cr, 170, 34);
    stroke(cr, WHITE, 8);
    c.save(file);
}

// Shows and hides a resource page opened over the reader.
void toggleRes(const fs::path& file) {
    Canvas c(128, 128);
    cairo_t* cr = c.cr();
    roundedRect(cr, 8, 8, 112, 112, 26);
    fillAndStroke(cr, GREEN, WHITE, 7);
    roundedRect(cr, 34, 28, 60, 74, 8);
    fillAndStroke(cr, WHITE, WHITE, 2);
    // Four rules at y 44, 58, 72 and 86, gathered into one path and stroked together after the
    // loop.
    for (int k = 0; k < 4; ++k) {
        cairo_move_to(cr, 44, 44 + k * 14);
        cairo_line_to(cr, 84, 44 + k * 14);
    }
    stroke(cr, GREEN, 5);
    c.save(file);
}

void closeImage(const fs::path& file) {
    Canvas c(120, 120);
    cairo_t* cr = c.cr();
    disc(cr, 120, RED);
    cairo_move_to(cr, 40, 40);
    cairo_line_to(cr, 80, 80);
    cairo_move_to(cr, 80, 40);
    cairo_line_to(cr, 40, 80);
    stroke(cr, WHITE, 12);
    c.save(file);
}

// The still that a reader's animation shows before it plays.
void poster(const fs::path& file) {
    Canvas c(640, 360);
    cairo_t* cr = c.cr();
    cairo_rectangle(cr, 0, 0, 640, 360);
    setColour(cr, BLUE.lighter(0.6));
    cairo_fill(cr);
    // The hill is the top of a large ellipse centred below the canvas: it peaks at y 260 and meets
    // the side edges near y 316.
    ellipse(cr, 320, 420, 420, 160);
    setColour(cr, {0.45, 0.75, 0.35});
    cairo_fill(cr);
    ellipse(cr, 320, 170, 60, 60);
    fillAndStroke(cr, WHITE, INK, 5);
    // The triangle runs from x 300 to 350, not evenly about the disc's centre at 320, which puts
    // its centre of mass near 317 and makes it look centred.
    cairo_move_to(cr, 300, 140);
    cairo_line_to(cr, 350, 170);
    cairo_line_to(cr, 300, 200);
    cairo_close_path(cr);
    setColour(cr, ORANGE);
    cairo_fill(cr);
    c.save(file);
}

}  // namespace

// The file names are a contract: the bucket builder reads panel.png, link.png, toggleRes.png,
// close.png and scene_00_ani.png by these names. The calls don't depend on each other, so their
// order is free.
void paintInterface(const fs::path& dir) {
    badgeDownload(dir / "badge_download.png");
    badgeUpdate(dir / "badge_update.png");
    badgeDelete(dir / "badge_delete.png");
    kindReaders(dir / "kind_readers.png");
    kindFlashcards(dir / "kind_flashcards.png");
    kindSongs(dir / "kind_songs.png");
    menuArrow(dir / "menu_arrow.png");
    logo(dir / "logo.png");
    starFile(dir / "star.png");
    loadingDot(dir / "loading_dot.png");
    panel(dir / "panel.png");
    linkImage(dir / "link.png");
    toggleRes(dir / "toggleRes.png");
    closeImage(dir / "close.png");
    poster(dir / "scene_00_ani.png");
}

}  // namespace wf::art
