/*
 * Gives rendering tests an engine, a renderer and an image in memory, and reads colours back from
 * the image. A test builds objects, calls draw, then samples with at or atOffset in canvas units
 * or windowPixel in image pixels. Sampling needs an earlier draw, and changes to objects show only
 * after another one.
 */
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/components.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "shell/render/canvas_matrix.h"
#include "shell/render/renderer.h"

namespace wf::test {

struct Pixel {
    int r = 0, g = 0, b = 0, a = 0;
};

inline std::string describe(Pixel p) {
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ", " +
           std::to_string(p.a) + ")";
}

// Alpha is not compared. The tolerance is inclusive, so an expected 128 accepts 122 to 134 by
// default.
inline ::testing::AssertionResult near(Pixel p, int r, int g, int b, int tolerance = 6) {
    if (std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel " << describe(p) << " is not near (" << r << ", " << g << ", " << b << ")";
}

// An engine on a manual clock and a renderer drawing it into an image of `width` x `height`.
class RenderFixture : public ::testing::Test {
  protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Declared before the engine so that it is destroyed after it: the engine holds the text
    // measurer taken from this renderer.
    Renderer renderer;
    Engine engine{clock, 1};
    int width = 960;
    int height = 540;
    cairo_surface_t* surface = nullptr;

    RenderFixture() { engine.setTextMeasurer(renderer.textMeasurer()); }
    ~RenderFixture() override {
        if (surface)
            cairo_surface_destroy(surface);
    }

    // A plain coloured rectangle centred at `offset` from the canvas centre.
    GameObject* box(const std::string& name, Vec2 size, Vec2 offset, Color color,
                    GameObject* parent = nullptr) {
        GameObject* obj = engine.createObject(name, parent);
        obj->rect().centreIn(size, offset);
        obj->addComponent<Image>()->color = color;
        return obj;
    }

    // Each call starts from a new, fully transparent image, so nothing of the last frame remains.
    // A change of width or height takes effect here.
    void draw() {
        if (surface)
            cairo_surface_destroy(surface);
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* cr = cairo_create(surface);
        renderer.render(cr, engine, width, height);
        ASSERT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
        cairo_destroy(cr);
        // Cairo must finish pending drawing before the pixel memory is read directly.
        cairo_surface_flush(surface);
    }

    // There is no bounds check: x and y must lie inside the image.
    Pixel windowPixel(int x, int y) const {
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const uint32_t v = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
        Pixel p{static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                static_cast<int>(v & 0xFF), static_cast<int>(v >> 24)};
        // Cairo stores colours multiplied by alpha, so this undoes it: a stored red of 128 at
        // alpha 128 gives 128 * 255 / 128 = 255. Alpha 0 is left out to avoid dividing by zero,
        // and 255 needs no change.
        if (p.a > 0 && p.a < 255) {
            p.r = p.r * 255 / p.a;
            p.g = p.g * 255 / p.a;
            p.b = p.b * 255 / p.a;
        }
        return p;
    }

    // The pixel under a canvas point (canvas units, +y up, origin lower-left).
    Pixel at(Vec2 canvasPoint) const {
        // At the default size the 1920 x 1080 canvas is halved and y is flipped: canvas point
        // (660, 740) becomes window pixel (330, 170).
        const Vec2 w = CanvasFit::fit(engine.canvasSize(), width, height).toWindow(canvasPoint);
        return windowPixel(static_cast<int>(w.x), static_cast<int>(w.y));
    }
    // The same measured from the canvas centre.
    Pixel atOffset(Vec2 offset) const { return at(engine.canvasSize() * 0.5f + offset); }
};

}  // namespace wf::test
