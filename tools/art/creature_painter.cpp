/*
 * Draws cartoon creatures from ellipses, triangles and curves, picked by name from one table. The
 * entry point moves and scales the context, so the painters can use fixed coordinates around the
 * origin, and puts it back afterwards. Each painter works from back to front: parts painted first,
 * such as ears or horns, have their roots covered by the head or body that follows. Mirrored parts
 * come from loops over side -1 and 1, which multiply the x coordinates.
 */
#include "creature_painter.h"

#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>

namespace wf::art {

namespace {

// Every painter draws in units where the creature spans about -100..100 around the origin.
const Rgb INK{0.17, 0.15, 0.2};
const Rgb WHITE{1, 1, 1};
const Rgb BEAK{0.98, 0.62, 0.15};
// In creature units, so lines grow with the picture: at size 190 this is 9.5 pixels.
constexpr double LINE = 5;

void eye(cairo_t* cr, double x, double y, double r) {
    ellipse(cr, x, y, r, r);
    fillAndStroke(cr, WHITE, INK, LINE);
    // Pupil and highlight are shifted the same way in every eye, not mirrored, so a pair looks in
    // one direction. For r = 20 the pupil has radius 10 and sits 4 right and 2 down.
    ellipse(cr, x + r * 0.2, y + r * 0.1, r * 0.5, r * 0.5);
    setColour(cr, INK);
    cairo_fill(cr);
    ellipse(cr, x + r * 0.35, y - r * 0.15, r * 0.15, r * 0.15);
    setColour(cr, WHITE);
    cairo_fill(cr);
}

void smile(cairo_t* cr, double x, double y, double w) {
    // Drops any leftover point, which the arc would otherwise be joined to by a line.
    cairo_new_path(cr);
    // y grows downwards, so 45 to 135 degrees is the bottom of the circle. With w = 22 the lowest
    // point lies 8.8 below `y`.
    cairo_arc(cr, x, y - w * 0.6, w, M_PI * 0.25, M_PI * 0.75);
    setColour(cr, INK);
    cairo_set_line_width(cr, LINE);
    cairo_stroke(cr);
}

void face(cairo_t* cr, Rgb body, double r) {
    // Slightly flatter than a circle. Ears and horns must be painted before this call, noses and
    // mouths after it.
    ellipse(cr, 0, 0, r, r * 0.92);
    fillAndStroke(cr, body, INK, LINE);
    eye(cr, -r * 0.38, -r * 0.15, r * 0.2);
    eye(cr, r * 0.38, -r * 0.15, r * 0.2);
}

void triangle(cairo_t* cr, double x0, double y0, double x1, double y1, double x2, double y2) {
    // Starts a new sub-path, so several triangles can be collected and painted by one call.
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_close_path(cr);
}

void cat(cairo_t* cr, Rgb b) {
    triangle(cr, -85, -30, -70, -115, -20, -80);
    triangle(cr, 85, -30, 70, -115, 20, -80);
    fillAndStroke(cr, b, INK, LINE);
    face(cr, b, 90);
    triangle(cr, -10, 15, 10, 15, 0, 27);
    fillAndStroke(cr, {0.95, 0.5, 0.6}, INK, 3);
    smile(cr, 0, 45, 22);
    setColour(cr, INK);
    cairo_set_line_width(cr, 3);
    for (int side : {-1, 1}) {
        // The whiskers fan out: the outer ends lie at 15, 33 and 51, the inner ones at 25, 35 and
        // 45. All six are collected and stroked once.
        for (int k = 0; k < 3; ++k) {
            cairo_move_to(cr, side * 30, 25 + k * 10);
            cairo_line_to(cr, side * 95, 15 + k * 18);
        }
    }
    cairo_stroke(cr);
}

void pig(cairo_t* cr, Rgb b) {
    for (int side : {-1, 1}) {
        triangle(cr, side * 40, -75, side * 95, -100, side * 85, -35);
        fillAndStroke(cr, b.darker(0.1), INK, LINE);
    }
    face(cr, b, 95);
    // The snout goes over the face and the nostrils over the snout, so these steps cannot be
    // swapped.
    ellipse(cr, 0, 30, 36, 25);
    fillAndStroke(cr, b.darker(0.15), INK, LINE);
    for (int side : {-1, 1}) {
        ellipse(cr, side * 13, 30, 6, 9);
        setColour(cr, INK);
        cairo_fill(cr);
    }
    smile(cr, 0, 75, 18);
}

void bug(cairo_t* cr, Rgb b) {
    setColour(cr, INK);
    cairo_set_line_width(cr, LINE);
    for (int side : {-1, 1}) {
        // Feelers and legs are stroked before the body and head, which hide the parts that reach
        // under them.
        cairo_move_to(cr, side * 20, -60);
        cairo_curve_to(cr, side * 30, -110, side * 60, -110, side * 65, -100);
        for (int k = 0; k < 3; ++k) {
            cairo_move_to(cr, side * 70, 10 + k * 35);
            cairo_line_to(cr, side * 105, 0 + k * 40);
        }
    }
    cairo_stroke(cr);
    ellipse(cr, 0, 40, 80, 70);
    fillAndStroke(cr, b, INK, LINE);
    // The first entry names the pair type so that the bare braces after it can take the same type.
    for (auto [x, y] : {std::pair{-35, 30}, {30, 20}, {-10, 75}, {40, 70}}) {
        ellipse(cr, x, y, 12, 12);
        setColour(cr, INK);
        cairo_fill(cr);
    }
    ellipse(cr, 0, -50, 45, 38);
    fillAndStroke(cr, b.darker(0.35), INK, LINE);
    eye(cr, -18, -55, 12);
    eye(cr, 18, -55, 12);
}

void bird(cairo_t* cr, Rgb b, bool comb) {
    if (comb) {
        for (int k = -1; k <= 1; ++k) {
            // The middle lobe stands 12 higher than its neighbours, at -107 against -95. The face
            // painted next covers the lower parts.
            ellipse(cr, k * 22, -95 - (k == 0 ? 12 : 0), 16, 22);
            fillAndStroke(cr, {0.9, 0.15, 0.15}, INK, 4);
        }
    }
    face(cr, b, 88);
    triangle(cr, -22, 10, 22, 10, 0, 48);
    fillAndStroke(cr, BEAK, INK, 4);
    // The same flag adds the red drop under the beak; it is painted last and overlaps the beak's
    // tip.
    if (comb) {
        ellipse(cr, 0, 60, 10, 16);
        fillAndStroke(cr, {0.9, 0.15, 0.15}, INK, 3);
    }
}

void duck(cairo_t* cr, Rgb b) {
    face(cr, b, 90);
    ellipse(cr, 0, 25, 48, 20);
    fillAndStroke(cr, BEAK, INK, LINE);
    // The line across the bill stops 8 short of each end.
    cairo_move_to(cr, -40, 25);
    cairo_line_to(cr, 40, 25);
    setColour(cr, INK);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

void fish(cairo_t* cr, Rgb b) {
    // The fish faces left: the tail is on the right, with its point under the body, and only one
    // eye is drawn.
    triangle(cr, 60, 0, 110, -55, 110, 55);
    fillAndStroke(cr, b.darker(0.2), INK, LINE);
    ellipse(cr, -10, 0, 85, 60);
    fillAndStroke(cr, b, INK, LINE);
    triangle(cr, -20, -55, 20, -90, 30, -50);
    fillAndStroke(cr, b.darker(0.2), INK, LINE);
    eye(cr, -50, -12, 16);
    smile(cr, -70, 35, 14);
}

void moth(cairo_t* cr, Rgb b) {
    for (int side : {-1, 1}) {
        ellipse(cr, side * 55, -30, 55, 45);
        fillAndStroke(cr, b, INK, LINE);
        ellipse(cr, side * 45, 45, 38, 32);
        fillAndStroke(cr, b.darker(0.15), INK, LINE);
        ellipse(cr, side * 55, -30, 14, 14);
        fillAndStroke(cr, b.lighter(0.6), INK, 3);
        cairo_move_to(cr, side * 8, -60);
        cairo_curve_to(cr, side * 15, -100, side * 35, -105, side * 40, -110);
        setColour(cr, INK);
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
    }
    // The body comes after both pairs of wings and covers the seam between them.
    ellipse(cr, 0, 10, 18, 70);
    fillAndStroke(cr, b.darker(0.4), INK, LINE);
    eye(cr, -8, -45, 8);
    eye(cr, 8, -45, 8);
}

void goat(cairo_t* cr, Rgb b) {
    setColour(cr, {0.55, 0.45, 0.35});
    // The horns are just one thick brown stroke each, without the ink outline of the other parts.
    cairo_set_line_width(cr, 14);
    for (int side : {-1, 1}) {
        cairo_move_to(cr, side * 30, -70);
        cairo_curve_to(cr, side * 40, -120, side * 80, -120, side * 85, -95);
    }
    cairo_stroke(cr);
    for (int side : {-1, 1}) {
        // The inner end of each ear, at 65, lies under the face, which reaches about 75 at that
        // height.
        ellipse(cr, side * 95, -25, 30, 14);
        fillAndStroke(cr, b.darker(0.1), INK, LINE);
    }
    face(cr, b, 80);
    triangle(cr, -15, 70, 15, 70, 0, 115);
    fillAndStroke(cr, b.darker(0.2), INK, 4);
    ellipse(cr, 0, 30, 14, 9);
    setColour(cr, INK);
    cairo_fill(cr);
    smile(cr, 0, 62, 14);
}

void frog(cairo_t* cr, Rgb b) {
    ellipse(cr, 0, 20, 100, 75);
    fillAndStroke(cr, b, INK, LINE);
    for (int side : {-1, 1}) {
        // Each bulge is painted over the body and gets its eye at once, on the same centre.
        ellipse(cr, side * 48, -50, 32, 32);
        fillAndStroke(cr, b, INK, LINE);
        eye(cr, side * 48, -50, 20);
    }
    cairo_new_path(cr);
    // Drawn directly because the mouth sweeps from 36 to 144 degrees, wider than `smile` does.
    cairo_arc(cr, 0, 0, 60, M_PI * 0.2, M_PI * 0.8);
    setColour(cr, INK);
    cairo_set_line_width(cr, LINE);
    cairo_stroke(cr);
}

void owl(cairo_t* cr, Rgb b) {
    for (int side : {-1, 1}) {
        triangle(cr, side * 40, -80, side * 85, -115, side * 85, -55);
        fillAndStroke(cr, b.darker(0.2), INK, LINE);
    }
    // Taller than wide, so `face` does not fit here and the eyes are set on their own pale discs
    // below.
    ellipse(cr, 0, 0, 90, 100);
    fillAndStroke(cr, b, INK, LINE);
    ellipse(cr, 0, 55, 50, 40);
    fillAndStroke(cr, b.lighter(0.4), INK, 3);
    for (int side : {-1, 1}) {
        ellipse(cr, side * 38, -30, 34, 34);
        fillAndStroke(cr, b.lighter(0.6), INK, 4);
        eye(cr, side * 38, -30, 20);
    }
    triangle(cr, -12, 0, 12, 0, 0, 25);
    fillAndStroke(cr, BEAK, INK, 3);
}

void snail(cairo_t* cr, Rgb b) {
    ellipse(cr, 0, 70, 105, 25);
    // The foot keeps its own green; the body colour goes to the shell.
    fillAndStroke(cr, {0.75, 0.85, 0.55}, INK, LINE);
    setColour(cr, INK);
    cairo_set_line_width(cr, 4);
    for (auto [base, top] : {std::pair{-95.0, -118.0}, {-78.0, -82.0}}) {
        cairo_move_to(cr, base, 55);
        cairo_line_to(cr, top, -5);
    }
    cairo_stroke(cr);
    // The eyes cover the upper ends of the stalks and therefore follow them.
    eye(cr, -118, -10, 11);
    eye(cr, -82, -14, 11);
    ellipse(cr, 20, 5, 75, 70);
    fillAndStroke(cr, b, INK, LINE);
    cairo_new_path(cr);
    // The spiral makes 2.75 turns while its radius grows from 6 to about 68, which keeps it inside
    // the 75 by 70 shell. The path is empty at first, so the first call only sets the starting
    // point.
    for (double t = 0; t < 5.5 * M_PI; t += 0.1) {
        const double r = 6 + t * 3.6;
        cairo_line_to(cr, 20 + r * std::cos(t), 5 + r * std::sin(t));
    }
    setColour(cr, b.darker(0.4));
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
}

using Painter = std::function<void(cairo_t*, Rgb)>;

const std::map<std::string, Painter>& painters() {
    // Built on the first call and kept. The lambda for "hen" supplies the comb flag, since an
    // entry takes only the context and a colour.
    static const std::map<std::string, Painter> all = {
        {"cat", cat},     {"pig", pig},
        {"bug", bug},     {"hen", [](cairo_t* cr, Rgb b) { bird(cr, b, true); }},
        {"duck", duck},   {"fish", fish},
        {"moth", moth},   {"goat", goat},
        {"frog", frog},   {"owl", owl},
        {"snail", snail},
    };
    return all;
}

}  // namespace

bool knownCreature(const std::string& kind) {
    // Reads the same table as `paintCreature`, so a name accepted here will not make that function
    // throw for want of a painter.
    return painters().contains(kind);
}

void paintCreature(cairo_t* cr, const std::string& kind, Rgb body, double cx, double cy, double size) {
    auto it = painters().find(kind);
    // Checked before the context is saved, so the exception leaves it unchanged.
    if (it == painters().end()) {
        throw std::runtime_error("no painter for the creature \"" + kind + "\"");
    }
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // `size` is the distance for 100 units, about half the creature's width. At 190 the factor is
    // 1.9, and a point at x = 90 lands 171 pixels right of `cx`.
    cairo_scale(cr, size / 100, size / 100);
    it->second(cr, body);
    // Brings back the caller's position and scale as well as the colour and line width that the
    // painter changed.
    cairo_restore(cr);
}

}  // namespace wf::art
