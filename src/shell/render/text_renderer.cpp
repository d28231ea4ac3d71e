/*
 * Turns styled text into pango layouts and works out where they sit in a rectangle. Drawing goes
 * through place, which keeps each layout in a map under a key of its inputs, while measure builds
 * a throwaway one; both use makeLayout, so sizes and pictures follow the same rules. The frame
 * counter ties place to sweep: place stamps an entry with the current frame, and sweep, run after
 * drawing, drops entries with an older stamp and then advances the counter.
 */
#include "shell/render/text_renderer.h"

#include <algorithm>
#include <string>

namespace wf {

namespace {

// Clamps first, then rounds to nearest: 0.5 becomes 32768, and 1.2 becomes 65535 instead of
// wrapping.
guint16 to16(float v) {
    return static_cast<guint16>(std::clamp(v, 0.f, 1.f) * 65535.f + 0.5f);
}

PangoAlignment pangoAlignment(Alignment a) {
    const float x = alignmentX(a);
    if (x < 0.25f)
        return PANGO_ALIGN_LEFT;
    return x < 0.75f ? PANGO_ALIGN_CENTER : PANGO_ALIGN_RIGHT;
}

// Colours the bytes from start up to but not including end. The offsets count UTF-8 bytes of the
// laid-out text, and the list takes ownership of both attributes.
void addRun(PangoAttrList* list, size_t start, size_t end, Color c) {
    PangoAttribute* fg = pango_attr_foreground_new(to16(c.r), to16(c.g), to16(c.b));
    fg->start_index = static_cast<guint>(start);
    fg->end_index = static_cast<guint>(end);
    pango_attr_list_insert(list, fg);
    // Pango reads an alpha of 0 as "not set", so the faintest it can show is 1/65535.
    PangoAttribute* alpha = pango_attr_foreground_alpha_new(std::max<guint16>(1, to16(c.a)));
    alpha->start_index = static_cast<guint>(start);
    alpha->end_index = static_cast<guint>(end);
    pango_attr_list_insert(list, alpha);
}

// Everything a layout is made from, as one key.
std::string layoutKey(const Text& style, std::string_view content, Color base, float width) {
    const float numbers[] = {style.fontSize, width, base.r, base.g, base.b, base.a};
    const char flags[] = {static_cast<char>(style.alignment), static_cast<char>(style.wrap),
                          static_cast<char>(style.ellipsis), static_cast<char>(style.richText)};
    std::string key(reinterpret_cast<const char*>(numbers), sizeof numbers);
    key.append(flags, sizeof flags);
    key.append(content);
    return key;
}

}  // namespace

void GObjectUnref::operator()(void* object) const {
    if (object)
        g_object_unref(object);
}

TextRenderer::TextRenderer() {
    m_fontMap = pango_cairo_font_map_new();
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    for (PangoContext** ctx : {&m_context, &m_measureContext}) {
        *ctx = pango_font_map_create_context(m_fontMap);
        pango_cairo_context_set_font_options(*ctx, options);
        // Glyphs keep fractional positions, so advances are not rounded to whole units and widths
        // scale evenly.
        pango_context_set_round_glyph_positions(*ctx, FALSE);
    }
    cairo_font_options_destroy(options);
}

TextRenderer::~TextRenderer() {
    g_object_unref(m_measureContext);
    g_object_unref(m_context);
    g_object_unref(m_fontMap);
}

LayoutPtr TextRenderer::makeLayout(PangoContext* context, const Text& style, std::string_view content,
                                   Color base, float width) {
    LayoutPtr layout(pango_layout_new(context));
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, FONT_FAMILY);
    // An absolute size is in canvas units rather than points, so the screen's resolution does not
    // change it. Sizes below 1 are raised to 1.
    pango_font_description_set_absolute_size(font, std::max(1.f, style.fontSize) * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), font);
    pango_font_description_free(font);

    std::string plain;
    PangoAttrList* attrs = pango_attr_list_new();
    if (style.richText) {
        // Offsets are taken in the text without its markup: runs "Hi " and "you" cover bytes 0 to
        // 3 and 3 to 6.
        for (const TextRun& run : parseRichText(content, base)) {
            const size_t start = plain.size();
            plain += run.text;
            addRun(attrs, start, plain.size(), run.color);
        }
    } else {
        plain.assign(content);
        addRun(attrs, 0, plain.size(), base);
    }
    pango_layout_set_text(layout.get(), plain.data(), static_cast<int>(plain.size()));
    pango_layout_set_attributes(layout.get(), attrs);
    pango_attr_list_unref(attrs);

    pango_layout_set_alignment(layout.get(), pangoAlignment(style.alignment));
    // Ellipsis wins over wrapping when both are set, and keeps the text to one line. With neither,
    // or with no positive width, the layout has no width limit and lines break only at the text's
    // own line breaks.
    if (style.ellipsis && width > 0) {
        pango_layout_set_width(layout.get(), static_cast<int>(width * PANGO_SCALE));
        pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
        pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
    } else if (style.wrap && width > 0) {
        pango_layout_set_width(layout.get(), static_cast<int>(width * PANGO_SCALE));
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    }
    return layout;
}

PlacedText TextRenderer::place(const Text& style, std::string_view content, Color base, const Rect& rect) {
    PlacedText out;
    Placed& placed = m_placed[layoutKey(style, content, base, rect.width)];
    if (!placed.layout)
        placed.layout = makeLayout(m_context, style, content, base, rect.width);
    placed.lastUsed = m_frame;
    // The caller gets its own reference, so the layout survives a sweep that drops the entry. It
    // is still the shared object, so changing it would change later frames too.
    out.layout.reset(PANGO_LAYOUT(g_object_ref(placed.layout.get())));
    PangoRectangle logical;
    pango_layout_get_extents(out.layout.get(), nullptr, &logical);
    out.size = {static_cast<float>(logical.width) / PANGO_SCALE,
                static_cast<float>(logical.height) / PANGO_SCALE};
    // A layout given the rectangle's width already aligns its lines across it.
    if (!((style.wrap || style.ellipsis) && rect.width > 0))
        out.x = (rect.width - out.size.x) * alignmentX(style.alignment);
    out.y = (rect.height - out.size.y) * alignmentFromTop(style.alignment);
    return out;
}

// A layout placed in frame 5 survives that frame's sweep; if frame 6 does not place it, the next
// sweep drops it.
void TextRenderer::sweep() {
    std::erase_if(m_placed, [this](const auto& entry) { return entry.second.lastUsed < m_frame; });
    ++m_frame;
}

Vec2 TextRenderer::measure(const Text& label, float width) {
    LayoutPtr layout = makeLayout(m_measureContext, label, label.text, label.color, width);
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    return {static_cast<float>(logical.width) / PANGO_SCALE,
            static_cast<float>(logical.height) / PANGO_SCALE};
}

}  // namespace wf
