/*
 * Composes a reader's two pictures, the tall cover and the wide scene, from back to front on a
 * canvas and saves them. Both share the landscape, whose measures are mostly fractions of the
 * picture, so it fits either shape. Later layers cover earlier ones, so the order of the calls
 * decides what stays visible.
 */
#include "cover_painter.h"

#include <cmath>

#include "creature_painter.h"

namespace wf::art {

namespace {

const Rgb INK{0.17, 0.15, 0.2};
const Rgb WHITE{1, 1, 1};

// Sky, sun or moon, and two hills: the same landscape behind every creature.
void paintLandscape(cairo_t* cr, const CoverStyle& cover, double w, double h, double horizon) {
    const Rgb skyTop = cover.night ? Rgb{0.08, 0.1, 0.3} : cover.colour.lighter(0.55);
    const Rgb skyLow = cover.night ? Rgb{0.25, 0.25, 0.5} : cover.colour.lighter(0.85);
    // The gradient ends at the horizon; below it the last colour simply continues, to be covered
    // by the hills.
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, horizon);
    cairo_pattern_add_color_stop_rgb(sky, 0, skyTop.r, skyTop.g, skyTop.b);
    cairo_pattern_add_color_stop_rgb(sky, 1, skyLow.r, skyLow.g, skyLow.b);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    // The context keeps its own reference while the pattern is its source, so this only drops
    // ours.
    cairo_pattern_destroy(sky);

    const double r = w * 0.09;
    if (cover.night) {
        ellipse(cr, w * 0.8, h * 0.14, r, r);
        setColour(cr, {1, 0.95, 0.7});
        cairo_fill(cr);
        // A slightly smaller disc, shifted right and up, covers part of the moon and leaves a
        // crescent.
        ellipse(cr, w * 0.8 + r * 0.45, h * 0.14 - r * 0.2, r * 0.85, r * 0.85);
        // Cut the crescent with the sky's own colour at that height.
        const double t = (h * 0.14) / horizon;
        // On the cover t is 0.14 / 0.48, about 0.29, so red is 0.08 + 0.17 * 0.29, about 0.13.
        setColour(cr, {skyTop.r + (skyLow.r - skyTop.r) * t, skyTop.g + (skyLow.g - skyTop.g) * t,
                       skyTop.b + (skyLow.b - skyTop.b) * t});
        cairo_fill(cr);
        setColour(cr, {1, 0.95, 0.7});
        for (int i = 0; i < 14; ++i) {
            // Fixed pseudo-random spots so that every build draws the same sky.
            const double x = std::fmod(i * 0.618 * w, w);
            // The second modulo keeps the spots in the upper 70% of the sky. For i = 2, x is 0.236
            // w and y is 0.054 of the horizon's height.
            const double y = std::fmod(i * 0.377 * horizon, horizon * 0.7);
            ellipse(cr, x, y, 3, 3);
            cairo_fill(cr);
        }
    } else {
        ellipse(cr, w * 0.82, h * 0.13, r, r);
        setColour(cr, {1, 0.85, 0.25});
        cairo_fill(cr);
    }

    const Rgb hill = cover.night ? Rgb{0.15, 0.35, 0.25} : Rgb{0.45, 0.75, 0.35};
    // The darker hill goes first because the nearer one overlaps it. Their tops reach 0.1 h and
    // 0.05 h above the horizon.
    ellipse(cr, w * 0.85, horizon + h * 0.1, w * 0.6, h * 0.2);
    setColour(cr, hill.darker(0.12));
    cairo_fill(cr);
    ellipse(cr, w * 0.2, horizon + h * 0.2, w * 0.9, h * 0.25);
    setColour(cr, hill);
    cairo_fill(cr);
    // Fills the ground below the hills in the same colour; the part past the bottom edge is cut
    // off by the surface.
    cairo_rectangle(cr, 0, horizon + h * 0.3, w, h);
    cairo_fill(cr);
}

void paintRibbon(cairo_t* cr, const std::string& text) {
    cairo_save(cr);
    // The origin becomes the middle of the band, which then runs up to the right across the top
    // left corner. Its 400 units reach past both edges, so no band end shows.
    cairo_translate(cr, 95, 95);
    cairo_rotate(cr, -M_PI / 4);
    cairo_rectangle(cr, -200, -32, 400, 64);
    setColour(cr, {0.9, 0.2, 0.25});
    cairo_fill(cr);
    centredText(cr, text, 0, 14, 38, WHITE);
    cairo_restore(cr);
}

}  // namespace

void paintCover(const CoverStyle& cover, const std::filesystem::path& file) {
    Canvas canvas(COVER_WIDTH, COVER_HEIGHT);
    cairo_t* cr = canvas.cr();
    const double w = COVER_WIDTH, h = COVER_HEIGHT;
    paintLandscape(cr, cover, w, h, h * 0.48);

    // The radius is half the height, which turns the ends into half circles.
    roundedRect(cr, w * 0.3, 28, w * 0.4, 62, 31);
    setColour(cr, cover.colour.darker(0.2));
    cairo_fill(cr);
    centredText(cr, cover.level, w / 2, 72, 36, WHITE);

    paintCreature(cr, cover.creature, cover.colour, w / 2, h * 0.42, 190);

    const double size = 62;
    // Narrower than the panel (0.78 against 0.88 of the width), leaving about 32 pixels on each
    // side.
    const auto lines = wrapText(cr, cover.title, size, w * 0.78);
    const double lineHeight = size * 1.2;
    const double panelH = lineHeight * static_cast<double>(lines.size()) + 50;
    // The bottom edge stays 40 above the picture's end and the panel grows upwards. Two lines make
    // it 198.8 high, with its top at 666.2.
    const double top = h - panelH - 40;
    roundedRect(cr, w * 0.06, top, w * 0.88, panelH, 36);
    setColour(cr, WHITE, 0.93);
    cairo_fill_preserve(cr);
    setColour(cr, cover.colour.darker(0.3));
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    for (size_t i = 0; i < lines.size(); ++i) {
        // The first baseline lies 79 below the panel's top and each further one 74.4 lower.
        centredText(cr, lines[i], w / 2, top + 25 + size + lineHeight * static_cast<double>(i) - 8, size,
                    INK);
    }
    if (!cover.ribbon.empty()) {
        paintRibbon(cr, cover.ribbon);
    }
    canvas.save(file);
}

void paintScene(const CoverStyle& cover, const std::filesystem::path& file) {
    Canvas canvas(800, 450);
    cairo_t* cr = canvas.cr();
    // The scene uses neither title, level nor ribbon.
    paintLandscape(cr, cover, 800, 450, 260);
    paintCreature(cr, cover.creature, cover.colour, 400, 250, 120);
    canvas.save(file);
}

}  // namespace wf::art
