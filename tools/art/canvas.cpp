/*
 * Holds one picture in memory as a cairo surface and offers the shapes, colours and text that the
 * painters draw with. A painter takes the context, adds shapes to its path, fills or strokes them,
 * and saves at the end. The shape helpers only extend the current path, so nothing appears until
 * the caller paints it. Text wrapping and text drawing select the same face, which makes measured
 * widths hold when both use the same size.
 */
#include "canvas.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace wf::art {

namespace {
// The reading face of the desktop shell; fontconfig falls back to a sans face without it.
constexpr const char* FACE = "Andika";
}  // namespace

Rgb Rgb::lighter(double a) const {
    // Each channel covers the share `a` of its distance to 1: 0.2 with 0.5 becomes 0.6. Nothing is
    // clamped, so `a` has to stay within 0..1.
    return {r + (1 - r) * a, g + (1 - g) * a, b + (1 - b) * a};
}
Rgb Rgb::darker(double a) const {
    return {r * (1 - a), g * (1 - a), b * (1 - a)};
}

Rgb parseColour(const std::string& hex) {
    // Length and digits are checked first, so the conversion below only meets valid hex pairs.
    if (hex.size() != 7 || hex[0] != '#' ||
        hex.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
        throw std::runtime_error("not a #RRGGBB colour: " + hex);
    }
    // Pair i starts at character 1 + 2i: "#FF8000" gives 1, 128/255 (about 0.5) and 0.
    auto part = [&](int i) { return std::stoi(hex.substr(1 + 2 * i, 2), nullptr, 16) / 255.0; };
    return {part(0), part(1), part(2)};
}

Canvas::Canvas(int width, int height)
    : m_width(width),
      m_height(height),
      m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      m_cr(cairo_create(m_surface)) {
    // Round joins and caps stay in force for all later strokes unless a painter changes them.
    cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_ROUND);
}

Canvas::~Canvas() {
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
}

void Canvas::save(const std::filesystem::path& file) const {
    std::filesystem::create_directories(file.parent_path());
    // Pending drawing must reach the pixels before the JPEG path reads them directly.
    cairo_surface_flush(m_surface);
    const std::string ext = file.extension().string();
    if (ext == ".jpg" || ext == ".jpeg") {
        saveJpeg(file);
    } else if (cairo_surface_write_to_png(m_surface, file.c_str()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

void Canvas::saveJpeg(const std::filesystem::path& file) const {
    // Cairo keeps premultiplied native-endian ARGB; JPEG has no alpha, so flatten onto white.
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    // Cairo may pad its rows, so they are stepped by the stride and not by width times 4.
    const int stride = cairo_image_surface_get_stride(m_surface);
    std::vector<unsigned char> rgb(static_cast<size_t>(m_width) * m_height * 3);
    for (int y = 0; y < m_height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < m_width; ++x) {
            const uint32_t px = row[x];
            const unsigned a = px >> 24;
            unsigned char* out = &rgb[(static_cast<size_t>(y) * m_width + x) * 3];
            // Premultiplied colour only needs the white share added. Full red at alpha 128 is
            // stored as 128, 0, 0 and becomes 255, 127, 127. A colour channel is at most alpha, so
            // the sum stays within 255.
            out[0] = static_cast<unsigned char>(((px >> 16) & 0xff) + (255 - a));
            out[1] = static_cast<unsigned char>(((px >> 8) & 0xff) + (255 - a));
            out[2] = static_cast<unsigned char>((px & 0xff) + (255 - a));
        }
    }
    std::ostringstream bytes;
    // stb takes a plain function pointer, so the lambda captures nothing and gets the stream
    // through `ctx`.
    auto sink = [](void* ctx, void* chunk, int size) {
        static_cast<std::ostringstream*>(ctx)->write(static_cast<const char*>(chunk), size);
    };
    // Encoding into memory first means that a failure here leaves an existing file untouched.
    if (!stbi_write_jpg_to_func(sink, &bytes, m_width, m_height, 3, rgb.data(), 90)) {
        throw std::runtime_error("cannot encode " + file.string());
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes.str();
    // A file that could not be opened also leaves the stream failed, so this test covers that case
    // too.
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

void setColour(cairo_t* cr, Rgb c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Keeps cairo from drawing a line from an earlier point to the first corner. The straight
    // sides come from cairo joining each arc to the next.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    // A unit circle is stretched into the ellipse, so neither radius may be zero. The path
    // survives the restore while the scale does not, which keeps a later stroke equally wide all
    // round.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

void fillAndStroke(cairo_t* cr, Rgb fill, Rgb line, double lineWidth) {
    setColour(cr, fill);
    // Keeps the path for the stroke, which then uses it up. The line is centred on the edge, so
    // half its width covers the fill.
    cairo_fill_preserve(cr);
    setColour(cr, line);
    cairo_set_line_width(cr, lineWidth);
    cairo_stroke(cr);
}

void centredText(cairo_t* cr, const std::string& text, double cx, double baseline, double size, Rgb colour) {
    cairo_select_font_face(cr, FACE, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    cairo_move_to(cr, cx - ext.x_advance / 2, baseline);
    setColour(cr, colour);
    cairo_show_text(cr, text.c_str());
}

std::vector<std::string> wrapText(cairo_t* cr, const std::string& text, double size, double maxWidth) {
    cairo_select_font_face(cr, FACE, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    std::vector<std::string> lines;
    std::istringstream words(text);
    std::string word, line;
    while (words >> word) {
        const std::string trial = line.empty() ? word : line + " " + word;
        cairo_text_extents_t ext;
        cairo_text_extents(cr, trial.c_str(), &ext);
        // The word that makes the line too wide starts the next one. A single word wider than
        // `maxWidth` still gets a line of its own and sticks out.
        if (ext.x_advance > maxWidth && !line.empty()) {
            lines.push_back(line);
            line = word;
        } else {
            line = trial;
        }
    }
    // The last line is still pending here; text with only blanks gives an empty list.
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace wf::art
