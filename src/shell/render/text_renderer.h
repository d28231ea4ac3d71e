#pragma once

#include <pango/pangocairo.h>

#include <memory>
#include <string_view>

#include "engine/math.h"
#include "engine/text.h"

namespace wf {

struct GObjectUnref {
    void operator()(void* object) const;
};
using LayoutPtr = std::unique_ptr<PangoLayout, GObjectUnref>;

// A laid-out text and where its top-left corner goes inside the label's rectangle, in canvas units
// measured downwards from the rectangle's top-left corner.
struct PlacedText {
    LayoutPtr layout;
    float x = 0;
    float y = 0;
    Vec2 size;
};

// Lays out texts with pango in the app's font. Metrics are not hinted, so a text measures the same
// at every window size and the layout pass (which measures) agrees with what is drawn.
class TextRenderer {
  public:
    // The family comes from the Debian font package that the build installs, so a fresh machine
    // draws real glyphs instead of boxes.
    static constexpr const char* FONT_FAMILY = "Andika";

    TextRenderer();
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // `content` replaces the label's own text (an input field's text or placeholder); rich-text
    // spans are honoured when the label asks for them.
    PlacedText place(const Text& style, std::string_view content, Color base, const Rect& rect);
    PlacedText place(const Text& label, const Rect& rect) {
        return place(label, label.text, label.color, rect);
    }
    // Size in canvas units at `width` (<= 0: unbounded), for the engine's layout pass.
    Vec2 measure(const Text& label, float width);

    // Makes later layouts follow `cr`'s transform for glyph rendering.
    void updateFor(cairo_t* cr);

  private:
    LayoutPtr makeLayout(PangoContext* context, const Text& style, std::string_view content, Color base,
                         float width);

    PangoFontMap* m_fontMap = nullptr;
    // Drawing follows the target's transform; measuring keeps its own context so the layout pass
    // never depends on the last frame drawn.
    PangoContext* m_context = nullptr;
    PangoContext* m_measureContext = nullptr;
};

}  // namespace wf
