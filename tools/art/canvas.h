#pragma once

#include <cairo.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace wf::art {

struct Rgb {
    double r, g, b;
    Rgb lighter(double amount) const;  // towards white, 0..1
    Rgb darker(double amount) const;   // towards black, 0..1
};

// "#RRGGBB" → colour; throws std::runtime_error on anything else.
Rgb parseColour(const std::string& hex);

// One picture being drawn: a cairo image surface with its context, saved as PNG or JPEG by the
// file name's extension.
class Canvas {
  public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return m_cr; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    // Throws std::runtime_error when the file cannot be written.
    void save(const std::filesystem::path& file) const;

  private:
    void saveJpeg(const std::filesystem::path& file) const;

    int m_width;
    int m_height;
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
};

void setColour(cairo_t* cr, Rgb c, double alpha = 1.0);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
// Fills the current path with `fill` and strokes it with `line` of the given width.
void fillAndStroke(cairo_t* cr, Rgb fill, Rgb line, double lineWidth);

// Draws `text` centred on (cx, baseline), in the app's rounded reading face when installed.
void centredText(cairo_t* cr, const std::string& text, double cx, double baseline, double size, Rgb colour);
// Splits `text` at blanks into lines no wider than `maxWidth` at `size`.
std::vector<std::string> wrapText(cairo_t* cr, const std::string& text, double size, double maxWidth);

}  // namespace wf::art
