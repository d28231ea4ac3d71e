// One whole frame of the demo screen with 30 covers at 1280 x 720 - the engine's tick (update and
// layout) and drawing with cairo and pango - in interleaved pairs against the same picture drawn
// straight: the cairo and pango calls of that frame worked out once from the finished scene
// (matrices, paths, picture surfaces, laid-out texts) and replayed, as a program that only ever draws
// this one screen would. Both pictures are compared pixel for pixel before anything is timed. A
// second row sets each frame against the 16.7 ms budget of a 60 Hz frame.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/canvas_fit.h"
#include "engine/components.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "paired.h"
#include "shell/app/demo_scene.h"
#include "shell/render/canvas_matrix.h"
#include "shell/render/renderer.h"
#include "shell/render/shapes.h"
#include "shell/render/text_renderer.h"
#include "shell/render/texture_cache.h"

namespace {

constexpr int WIDTH = 1280, HEIGHT = 720, COVERS = 30;
// Both sides of a pair run FRAMES frames, so their totals can be compared directly.
constexpr int WARM_UP = 20, FRAMES = 20, PAIRS = 31;
constexpr double FRAME = 1.0 / 60;

// The demo screen's picture as a list of drawing calls, in the order and with the values the
// renderer uses for it. Only what the demo screen holds is covered (filled and pictured panels,
// texts, a clipping mask, an unfocused field's placeholder); the pixel comparison catches anything
// else.
class StraightPicture {
  public:
    // Walks the scene once and keeps copies of matrices, rectangles, colours and laid-out texts.
    // The scene must already have been laid out, since later changes to it do not reach the list.
    StraightPicture(const wf::Engine& engine, wf::Color barColor, cairo_t* cr, int width, int height)
        : m_fit(wf::CanvasFit::fit(engine.canvasSize(), width, height)), m_barColor(barColor) {
        collect(*engine.root(), wf::canvasMatrix(m_fit), cr);
    }

    // Paints the whole target in the bar colour, then clips to the fitted canvas and paints that
    // white, so bars remain only where the canvas does not reach. The ops then run in list order,
    // later ones covering earlier ones.
    void draw(cairo_t* cr) const {
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_set_source_rgba(cr, m_barColor.r, m_barColor.g, m_barColor.b, m_barColor.a);
        cairo_paint(cr);
        cairo_rectangle(cr, m_fit.offsetX, m_fit.offsetY, m_fit.canvas.x * m_fit.scale,
                        m_fit.canvas.y * m_fit.scale);
        cairo_clip(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        for (const Op& op : m_ops)
            drawOp(cr, op);
        // Drops the canvas clip; without this the next replay could not repaint the bars.
        cairo_restore(cr);
    }

  private:
    enum class Kind { Fill, Picture, Words, ClipStart, ClipEnd };
    // Which fields count depends on the kind: ClipEnd uses none, and region and surface serve only
    // Picture. The ops are built by position, so reordering the first five fields changes what
    // those initialisers mean.
    struct Op {
        Kind kind;
        cairo_matrix_t matrix{};
        wf::Rect rect;  // the object's rectangle; for a picture, where the picture goes
        float radius = 0;
        wf::Color color;
        cairo_surface_t* surface = nullptr;  // owned by m_textures
        wf::Rect region;
        wf::PlacedText words;
    };

    // Depth first, in paint order: the object's picture, its text, its children, then a field's
    // placeholder. An object's mask therefore clips its children but not its own picture, text or
    // placeholder. Both early returns come before ClipStart is pushed, so each start gets its
    // matching end.
    void collect(const wf::GameObject& obj, const cairo_matrix_t& base, cairo_t* cr) {
        if (!obj.activeSelf())
            return;
        const wf::Affine2 m = obj.localToCanvas();
        // An object scaled flat shows nothing, and cairo puts a context into an error state when
        // given a matrix it cannot invert. The whole subtree is skipped.
        if (std::fabs(m.determinant()) < 1e-9f)
            return;
        const cairo_matrix_t local = wf::toCairo(m);
        cairo_matrix_t full;
        // cairo applies the first factor first: object to canvas, then canvas to target pixels.
        cairo_matrix_multiply(&full, &local, &base);
        const wf::Rect r = obj.localRect();
        const wf::Image* image = obj.getComponent<wf::Image>();
        if (image)
            addImage(full, *image, r);
        if (const wf::Text* text = obj.getComponent<wf::Text>())
            addWords(full, *text, text->text, text->color, r, cr);
        const bool clip = obj.getComponent<wf::RectMask>() != nullptr;
        // The mask takes its rounding from the image on the same object; without an image its
        // corners are square.
        if (clip)
            m_ops.push_back(Op{Kind::ClipStart, full, r, image ? image->cornerRadius : 0});
        for (int i = 0; i < obj.childCount(); ++i)
            collect(*obj.child(i), base, cr);
        if (clip)
            m_ops.push_back(Op{Kind::ClipEnd});
        if (const wf::InputField* field = obj.getComponent<wf::InputField>())
            addPlaceholder(*field, base, cr);
    }

    // Without a texture the image is a plain fill, left out when fully transparent. With one, the
    // colour goes into the cached surface instead of the op.
    void addImage(const cairo_matrix_t& matrix, const wf::Image& image, const wf::Rect& r) {
        if (!image.texture) {
            if (image.color.a > 0)
                m_ops.push_back(Op{Kind::Fill, matrix, r, image.cornerRadius, image.color});
            return;
        }
        Op op{Kind::Picture, matrix, r, image.cornerRadius};
        op.surface = m_textures.surface(image.texture, image.color);
        op.region = image.region;
        // An empty region stands for the whole texture. Settling this first also keeps the
        // divisions below, and those in drawOp, away from a zero region size.
        if (op.region.width <= 0 || op.region.height <= 0)
            op.region = {0, 0, static_cast<float>(image.texture->width),
                         static_cast<float>(image.texture->height)};
        // Fits the region inside the rectangle and centres it. A 200 x 100 region in a 100 x 100
        // rectangle gives s = min(0.5, 1) = 0.5, so a 100 x 50 picture with 25 left free above and
        // below. The rounded corners follow this smaller rectangle.
        if (image.preserveAspect) {
            const float s = std::min(r.width / op.region.width, r.height / op.region.height);
            op.rect = {r.x + (r.width - op.region.width * s) / 2, r.y + (r.height - op.region.height * s) / 2,
                       op.region.width * s, op.region.height * s};
        }
        if (op.surface)
            m_ops.push_back(std::move(op));
    }

    // The layout is made here and kept in the op, so a replay only shows it. Content and colour
    // are passed apart from the style so that a placeholder can borrow its label's style.
    void addWords(const cairo_matrix_t& matrix, const wf::Text& style, const std::string& content,
                  wf::Color color, const wf::Rect& r, cairo_t* cr) {
        cairo_save(cr);
        cairo_set_matrix(cr, &matrix);
        Op op{Kind::Words, matrix, r, 0, color};
        op.words = m_text.place(style, content, color, r);
        cairo_restore(cr);
        m_ops.push_back(std::move(op));
    }

    // An unfocused field with a label of its own draws only its placeholder, faded, while empty.
    void addPlaceholder(const wf::InputField& field, const cairo_matrix_t& base, cairo_t* cr) {
        const wf::Text* label = field.textComponent.get();
        if (!label || !label->gameObject()->activeInHierarchy() || !field.text().empty() ||
            field.placeholder.empty())
            return;
        // The placeholder sits where the label is, so it takes the label's matrix and rectangle,
        // not the field's.
        const wf::GameObject& place = *label->gameObject();
        const cairo_matrix_t local = wf::toCairo(place.localToCanvas());
        cairo_matrix_t full;
        cairo_matrix_multiply(&full, &local, &base);
        // A copy, so that switching rich text off leaves the label in the scene as it was.
        wf::Text hint = *label;
        hint.richText = false;
        wf::Color faded = label->color;
        // Scales the label's own alpha: 0.8 becomes 0.36.
        faded.a *= 0.45f;
        addWords(full, hint, field.placeholder, faded, place.localRect(), cr);
    }

    // Each drawing op sets its full matrix, so none relies on the one before. The clip is the
    // exception: ClipStart leaves a cairo_save open that the matching ClipEnd closes.
    static void drawOp(cairo_t* cr, const Op& op) {
        switch (op.kind) {
            case Kind::Fill:
                cairo_set_matrix(cr, &op.matrix);
                cairo_new_path(cr);
                wf::roundedRectPath(cr, op.rect, op.radius);
                cairo_set_source_rgba(cr, op.color.r, op.color.g, op.color.b, op.color.a);
                cairo_fill(cr);
                break;
            case Kind::Picture:
                cairo_set_matrix(cr, &op.matrix);
                cairo_new_path(cr);
                cairo_save(cr);
                wf::roundedRectPath(cr, op.rect, op.radius);
                cairo_clip(cr);
                // Canvas y grows upwards while picture rows run downwards, so the origin moves to
                // the top left corner and y is flipped. One unit is then one region pixel: a
                // region 200 wide in a rectangle 100 wide scales x by 0.5.
                cairo_translate(cr, op.rect.x, op.rect.yMax());
                cairo_scale(cr, op.rect.width / op.region.width, -op.rect.height / op.region.height);
                // The source is fixed to the matrix in force at this call, so it must follow the
                // translate and scale. The negative offsets bring the region's corner to the
                // origin.
                cairo_set_source_surface(cr, op.surface, -op.region.x, -op.region.y);
                cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
                // Repeats the surface's edge pixels, so bilinear filtering does not blend its
                // border with transparency.
                cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
                cairo_rectangle(cr, 0, 0, op.region.width, op.region.height);
                cairo_fill(cr);
                cairo_restore(cr);
                break;
            case Kind::Words:
                cairo_set_matrix(cr, &op.matrix);
                cairo_save(cr);
                // The same flip as for pictures; without it the glyphs would stand upside down.
                // The placed x and y count from the top left corner.
                cairo_translate(cr, op.rect.x, op.rect.yMax());
                cairo_scale(cr, 1, -1);
                cairo_move_to(cr, op.words.x, op.words.y);
                cairo_set_source_rgba(cr, op.color.r, op.color.g, op.color.b, op.color.a);
                pango_cairo_show_layout(cr, op.words.layout.get());
                cairo_restore(cr);
                break;
            case Kind::ClipStart:
                cairo_set_matrix(cr, &op.matrix);
                cairo_save(cr);
                cairo_new_path(cr);
                wf::roundedRectPath(cr, op.rect, op.radius);
                cairo_clip(cr);
                break;
            case Kind::ClipEnd:
                // Brings back the clip that stood before the matching start, so nested masks
                // unwind in order.
                cairo_restore(cr);
                break;
        }
    }

    wf::CanvasFit m_fit;
    wf::Color m_barColor;
    wf::TextRenderer m_text;  // its own, so the app's renderer and this share no layout state
    wf::TextureCache m_textures;
    std::vector<Op> m_ops;
};

// The surface is declared before the context because the context is created from it. A copy would
// release both handles twice, so pass it by reference.
struct Target {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, WIDTH, HEIGHT);
    cairo_t* cr = cairo_create(surface);
    ~Target() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // Flushing completes pending drawing before the bytes are read directly. One length serves
    // both because every Target has the same size and format: 1280 pixels of 4 bytes by 720 rows
    // is 3,686,400 bytes.
    bool samePixels(const Target& other) const {
        cairo_surface_flush(surface);
        cairo_surface_flush(other.surface);
        const size_t bytes = static_cast<size_t>(cairo_image_surface_get_stride(surface)) * HEIGHT;
        return std::memcmp(cairo_image_surface_get_data(surface), cairo_image_surface_get_data(other.surface),
                           bytes) == 0;
    }
};

}  // namespace

int main() {
    auto clock = std::make_shared<wf::ManualClock>();
    wf::Renderer renderer;
    wf::Engine engine(clock, 1);
    // Set before the first tick, whose layout may need text sizes. The renderer is declared before
    // the engine and so outlives it.
    engine.setTextMeasurer(renderer.textMeasurer());
    wf::buildDemoScene(engine, COVERS);
    Target app, straight;
    // The manual clock moves by the same step the tick is given, so the scene's time does not
    // depend on how fast the machine is. The flush keeps cairo's pending work inside the timed
    // frame.
    auto appFrame = [&] {
        clock->advance(FRAME);
        engine.tick(FRAME);
        renderer.render(app.cr, engine, WIDTH, HEIGHT);
        cairo_surface_flush(app.surface);
    };
    // Lets the scene settle and the caches fill before the picture is captured and timing starts.
    for (int i = 0; i < WARM_UP; ++i)
        appFrame();

    const StraightPicture picture(engine, renderer.barColor, straight.cr, WIDTH, HEIGHT);
    picture.draw(straight.cr);
    // Compares the last warm-up frame with the first replay; on a difference the ratio would set
    // unlike work side by side, so nothing is timed.
    if (!app.samePixels(straight)) {
        std::fprintf(stderr, "shell_frame_bench: the straight picture differs from the app's frame\n");
        return 1;
    }

    std::vector<double> toBudget;
    const wf::bench::Ratio ratio = wf::bench::paired(
        PAIRS,
        [&] {
            // Frames are timed one by one, because each also counts against the budget: 8.35 ms is
            // recorded as about 0.5. Their sum is this side of the pair, and the bookkeeping
            // between frames stays out of it.
            double total = 0;
            for (int f = 0; f < FRAMES; ++f) {
                const double seconds = wf::bench::timed(appFrame);
                toBudget.push_back(seconds / FRAME);
                total += seconds;
            }
            return total;
        },
        [&] {
            return wf::bench::timed([&] {
                for (int f = 0; f < FRAMES; ++f) {
                    // Replays the captured frame unchanged, flushing after each one as the app's
                    // side does.
                    picture.draw(straight.cr);
                    cairo_surface_flush(straight.surface);
                }
            });
        });
    const std::string measure =
        "shell frame: tick, layout and render of the demo screen, 30 covers, 1280 x 720";
    wf::bench::row(measure, "the same picture drawn straight (cairo and pango calls worked out once)", ratio,
                   "<= 1.5x");
    wf::bench::row(measure, "16.7 ms frame budget", wf::bench::summarise(toBudget), "<= 1.0x");
    return 0;
}
