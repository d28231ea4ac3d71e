#pragma once

#include <cairo.h>

#include "engine/layout.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "shell/render/canvas_matrix.h"
#include "shell/render/text_renderer.h"
#include "shell/render/texture_cache.h"

namespace wf {

class Engine;
class GameObject;
class Image;
class InputField;
class Text;

// Draws an engine's object tree onto any cairo target: the fixed reference canvas fitted into the
// target, children over parents and later siblings over earlier ones, each object through its own
// transform (turned, scaled and moved about its pivot). Inactive objects and everything below them
// are not drawn; RectMask objects clip their children.
class Renderer {
  public:
    // Fills the bars beside the fitted canvas.
    Color barColor = Color::rgb(0x24, 0x2B, 0x4A);

    Renderer() = default;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void render(cairo_t* cr, const Engine& engine, int width, int height);
    // For Engine::setTextMeasurer, so the layout pass measures with the fonts that are drawn.
    // The renderer must outlive the engine's use of it.
    TextMeasurer textMeasurer();
    TextRenderer& text() { return m_text; }
    // Rings the button that has the keyboard focus (null: none), over everything else.
    void setFocusRing(GameObject* focused);

  private:
    // `parentToCanvas` is the parent's localToCanvas(), handed down so that each object costs one
    // product rather than a walk up through all its ancestors.
    void drawObject(cairo_t* cr, const GameObject& obj, const cairo_matrix_t& base,
                    const Affine2& parentToCanvas);
    void drawImage(cairo_t* cr, const Image& image, const Rect& r);
    void drawFocusRing(cairo_t* cr, const PixelRect& windowRect);
    void drawLayout(cairo_t* cr, const PlacedText& placed, const Rect& r, Color color);
    void drawFieldText(cairo_t* cr, const GameObject& obj, const InputField& field,
                       const cairo_matrix_t& base);
    // Sets the matrix that draws `obj`'s own space; false when the object is collapsed to nothing.
    static bool setObjectMatrix(cairo_t* cr, const GameObject& obj, const cairo_matrix_t& base);
    static bool setObjectMatrix(cairo_t* cr, const Affine2& toCanvas, const cairo_matrix_t& base);

    Ref<GameObject> m_focusRing;
    TextRenderer m_text;
    TextureCache m_textures;
    double m_time = 0;
};

}  // namespace wf
