#include "shell/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/components.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "shell/render/shapes.h"

namespace wf {

namespace {

// An input field without a label of its own is drawn with this style.
Text defaultFieldStyle(const InputField& field) {
    Text style;
    style.fontSize = 44;
    style.color = Color::rgb(0x2E, 0x2A, 0x4F);
    style.alignment = field.multiLine ? Alignment::UpperLeft : Alignment::MiddleLeft;
    style.wrap = field.multiLine;
    style.richText = false;
    return style;
}

constexpr float FIELD_INSET = 24;
constexpr float CARET_WIDTH = 4;

Rect inset(const Rect& r, float dx) {
    return {r.x + dx, r.y, std::max(0.f, r.width - 2 * dx), r.height};
}

// Whether `r`, in the current user space, meets the current clip's extents.
bool overlapsClip(cairo_t* cr, const Rect& r) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    return r.x < x2 && r.xMax() > x1 && r.y < y2 && r.yMax() > y1;
}

}  // namespace

bool Renderer::setObjectMatrix(cairo_t* cr, const GameObject& obj, const cairo_matrix_t& base) {
    return setObjectMatrix(cr, obj.localToCanvas(), base);
}

bool Renderer::setObjectMatrix(cairo_t* cr, const Affine2& m, const cairo_matrix_t& base) {
    // A zero scale (a pop-in at its start) shows nothing, and cairo refuses singular matrices.
    if (std::fabs(m.determinant()) < 1e-9f)
        return false;
    const cairo_matrix_t local = toCairo(m);
    cairo_matrix_t full;
    cairo_matrix_multiply(&full, &local, &base);
    cairo_set_matrix(cr, &full);
    return true;
}

void Renderer::render(cairo_t* cr, const Engine& engine, int width, int height) {
    m_time = engine.time().unscaledTime();
    const CanvasFit fit = CanvasFit::fit(engine.canvasSize(), width, height);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_rgba(cr, barColor.r, barColor.g, barColor.b, barColor.a);
    cairo_paint(cr);
    cairo_rectangle(cr, fit.offsetX, fit.offsetY, fit.canvas.x * fit.scale, fit.canvas.y * fit.scale);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    const cairo_matrix_t base = canvasMatrix(fit);
    if (engine.root())
        drawObject(cr, *engine.root(), base, Affine2{});
    if (const GameObject* focused = m_focusRing.get(); focused && focused->activeInHierarchy())
        drawFocusRing(cr, fit.toWindowRect(focused->canvasRect()));
    cairo_restore(cr);
    m_textures.sweep();
    m_text.sweep();
}

void Renderer::setFocusRing(GameObject* focused) {
    m_focusRing = focused;
}

void Renderer::drawFocusRing(cairo_t* cr, const PixelRect& r) {
    // Dark under light, so the ring shows on pale and dark pictures alike.
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, r.left - 4, r.top - 4, r.width + 8, r.height + 8);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.2);
    cairo_set_line_width(cr, 8);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 1, 0.85, 0.2);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
}

TextMeasurer Renderer::textMeasurer() {
    return [this](const Text& text, float width) { return m_text.measure(text, width); };
}

void Renderer::drawObject(cairo_t* cr, const GameObject& obj, const cairo_matrix_t& base,
                          const Affine2& parentToCanvas) {
    if (!obj.activeSelf())
        return;
    const Affine2 toCanvas = parentToCanvas * obj.localToParent();
    if (!setObjectMatrix(cr, toCanvas, base))
        return;
    const Rect r = obj.localRect();
    const Image* image = obj.getComponent<Image>();
    // A picture is clipped to its rectangle, so one wholly outside the clip (a cell of a long grid
    // scrolled away) draws nothing; an empty text lays out nothing. Their children are still drawn.
    if (image && overlapsClip(cr, r))
        drawImage(cr, *image, r);
    if (const Text* text = obj.getComponent<Text>(); text && !text->text.empty()) {
        drawLayout(cr, m_text.place(*text, r), r, text->color);
    }

    const bool clip = obj.getComponent<RectMask>() != nullptr;
    if (clip) {
        cairo_save(cr);
        cairo_new_path(cr);
        roundedRectPath(cr, r, image ? image->cornerRadius : 0);
        cairo_clip(cr);
    }
    for (int i = 0; i < obj.childCount(); ++i)
        drawObject(cr, *obj.child(i), base, toCanvas);
    if (clip)
        cairo_restore(cr);

    // The field's text, placeholder and caret go over its children, where its label sits.
    if (const InputField* field = obj.getComponent<InputField>())
        drawFieldText(cr, obj, *field, base);
}

void Renderer::drawImage(cairo_t* cr, const Image& image, const Rect& r) {
    cairo_new_path(cr);
    if (!image.texture) {
        if (image.color.a <= 0)
            return;
        roundedRectPath(cr, r, image.cornerRadius);
        cairo_set_source_rgba(cr, image.color.r, image.color.g, image.color.b, image.color.a);
        cairo_fill(cr);
        return;
    }
    cairo_surface_t* surface = m_textures.surface(image.texture, image.color);
    if (!surface)
        return;
    Rect region = image.region;
    if (region.width <= 0 || region.height <= 0)
        region = {0, 0, static_cast<float>(image.texture->width), static_cast<float>(image.texture->height)};
    Rect target = r;
    if (image.preserveAspect) {
        const float s = std::min(r.width / region.width, r.height / region.height);
        target = {r.x + (r.width - region.width * s) / 2, r.y + (r.height - region.height * s) / 2,
                  region.width * s, region.height * s};
    }
    cairo_save(cr);
    roundedRectPath(cr, target, image.cornerRadius);
    cairo_clip(cr);
    // Texture rows run top to bottom while this space has +y up.
    cairo_translate(cr, target.x, target.yMax());
    cairo_scale(cr, target.width / region.width, -target.height / region.height);
    cairo_set_source_surface(cr, surface, -region.x, -region.y);
    // GOOD resamples with a convolution when shrinking, several times slower for a shelf of covers;
    // bilinear keeps a frame well inside its budget and still averages shrunk pictures.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, 0, 0, region.width, region.height);
    cairo_fill(cr);
    cairo_restore(cr);
}

void Renderer::drawLayout(cairo_t* cr, const PlacedText& placed, const Rect& r, Color color) {
    cairo_save(cr);
    cairo_translate(cr, r.x, r.yMax());
    cairo_scale(cr, 1, -1);
    cairo_move_to(cr, placed.x, placed.y);
    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
    pango_cairo_show_layout(cr, placed.layout.get());
    cairo_restore(cr);
}

void Renderer::drawFieldText(cairo_t* cr, const GameObject& obj, const InputField& field,
                             const cairo_matrix_t& base) {
    const Text* label = field.textComponent.get();
    const GameObject* labelObj = label ? label->gameObject() : nullptr;
    if (labelObj && !labelObj->activeInHierarchy())
        return;
    const GameObject& place = labelObj ? *labelObj : obj;
    if (!setObjectMatrix(cr, place, base))
        return;
    const Text style = label ? *label : defaultFieldStyle(field);
    const Rect r = labelObj ? labelObj->localRect() : inset(obj.localRect(), FIELD_INSET);

    if (field.text().empty() && !field.placeholder.empty()) {
        Text hint = style;
        hint.richText = false;
        Color faded = style.color;
        faded.a *= 0.45f;
        drawLayout(cr, m_text.place(hint, field.placeholder, faded, r), r, faded);
    } else if (!labelObj) {
        drawLayout(cr, m_text.place(style, field.text(), style.color, r), r, style.color);
    }

    // The caret blinks on frame time, so headless runs draw the same picture every time.
    const bool caretOn = std::fmod(m_time, 1.0) < 0.6;
    if (!field.focused || !field.interactable || !caretOn)
        return;
    const std::string shown = labelObj ? label->text : field.text();
    const PlacedText placed = m_text.place(style, shown, style.color, r);
    PangoRectangle caret;
    // The label shows the field's text as it is, so the caret's byte offset indexes the layout too.
    const size_t laidOut = std::string(pango_layout_get_text(placed.layout.get())).size();
    pango_layout_get_cursor_pos(placed.layout.get(), static_cast<int>(std::min(field.caret(), laidOut)),
                                &caret, nullptr);
    const float cx = placed.x + static_cast<float>(caret.x) / PANGO_SCALE;
    const float cy = placed.y + static_cast<float>(caret.y) / PANGO_SCALE;
    const float ch = std::max(style.fontSize, static_cast<float>(caret.height) / PANGO_SCALE);
    cairo_save(cr);
    cairo_translate(cr, r.x, r.yMax());
    cairo_scale(cr, 1, -1);
    cairo_rectangle(cr, cx, cy, CARET_WIDTH, ch);
    cairo_set_source_rgba(cr, style.color.r, style.color.g, style.color.b, style.color.a);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace wf
