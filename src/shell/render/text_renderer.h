#pragma once

#include <pango/pangocairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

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

    // Lets go of the layouts that no frame has placed since the sweep before; the renderer calls
    // it once per frame.
    void sweep();
    size_t keptLayouts() const { return m_placed.size(); }

  private:
    LayoutPtr makeLayout(PangoContext* context, const Text& style, std::string_view content, Color base,
                         float width);

    // Shaping a label anew every frame costs one to four milliseconds a label in the window, so a
    // layout made for drawing is kept, by everything it was made from, while frames keep placing
    // it. Pango lays it out again by itself when the drawing context's transform changes.
    struct Placed {
        LayoutPtr layout;
        uint64_t lastUsed = 0;
    };
    std::unordered_map<std::string, Placed> m_placed;
    uint64_t m_frame = 0;

    PangoFontMap* m_fontMap = nullptr;
    // Both lay out in canvas units whatever the transform a text is drawn with (metrics are not
    // hinted, so cairo scales the glyphs alike at every size): a kept layout stays valid through
    // zooms and pop-ins. Measuring has a context of its own all the same, so the layout pass never
    // shares a layout with a frame.
    PangoContext* m_context = nullptr;
    PangoContext* m_measureContext = nullptr;
};

}  // namespace wf
