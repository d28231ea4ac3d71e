/*
 * Checks the renderer by the pixels it produces: small scenes are built through the fixture,
 * drawn, and sampled at points chosen just inside or outside an expected edge. Offsets are in
 * canvas units from the centre with +y up, and the empty canvas is white, so white means that
 * nothing was drawn there. Where a scene changes halfway, the test draws again before sampling. A
 * few tests also check measured text sizes, layout rectangles and what the renderer still holds
 * after a frame.
 */
#include <gtest/gtest.h>

#include "engine/layout.h"
#include "render_fixture.h"

namespace wf::test {
namespace {

// Colours are given from 0 to 1, while the sampled pixels run from 0 to 255.
const Color RED{1, 0, 0, 1};
const Color BLUE{0, 0, 1, 1};
const Color GREEN{0, 1, 0, 1};

std::shared_ptr<Texture> solidTexture(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    // One pixel at a time in row order, with the colour not multiplied by alpha.
    for (int i = 0; i < w * h; ++i)
        t->rgba.insert(t->rgba.end(), {r, g, b, a});
    return t;
}

// The renderer's own layout: 0xAARRGGBB with the colour already multiplied by alpha.
std::shared_ptr<Texture> premultipliedTexture(int w, int h, uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    // Only the premultiplied pixels are filled and rgba stays empty. The caller passes channels
    // already multiplied, so none may exceed a.
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->premultiplied.assign(static_cast<size_t>(w * h), (a << 24) | (r << 16) | (g << 8) | b);
    return t;
}

using RendererTest = RenderFixture;

TEST_F(RendererTest, PlainImageDrawsItsColourOnlyInsideItsRectangle) {
    // Covers x from -400 to -200 and y from 150 to 250; the samples below sit 10 units inside or
    // outside those edges.
    box("red", {200, 100}, {-300, 200}, RED);
    draw();
    EXPECT_TRUE(near(atOffset({-300, 200}), 255, 0, 0));
    EXPECT_TRUE(near(atOffset({-300 + 90, 200 + 40}), 255, 0, 0));
    // +y is up: the box lies above the centre, so just below its lower edge is the white canvas.
    EXPECT_TRUE(near(atOffset({-300, 200 - 60}), 255, 255, 255));
    EXPECT_TRUE(near(atOffset({-300 + 110, 200}), 255, 255, 255));
}

TEST_F(RendererTest, TextureIsMultipliedByTheTint) {
    struct Case {
        std::shared_ptr<Texture> texture;
        Color tint;
        int r, g, b;
    };
    // Worked values: a tint of 0.5 turns red 200 into 100, and green at half alpha over white
    // leaves 0 * 0.5 + 255 * 0.5, about 128, in red and blue. The premultiplied half red adds 127
    // of the white canvas to each channel: 128 + 127 = 255 in red, 127 in the others.
    const Case cases[] = {
        {solidTexture(4, 4, 255, 255, 255), BLUE, 0, 0, 255},
        {solidTexture(4, 4, 200, 100, 50), Color{0.5f, 1, 1, 1}, 100, 100, 50},
        {solidTexture(4, 4, 255, 255, 255), Color{0, 1, 0, 0.5f}, 128, 255, 128},  // half over white
        // Premultiplied: drawn from its own pixels without a tint, converted with one.
        {premultipliedTexture(4, 4, 255, 200, 100, 50), Color{}, 200, 100, 50},
        {premultipliedTexture(4, 4, 128, 128, 0, 0), Color{}, 255, 127, 127},  // half red over white
        {premultipliedTexture(4, 4, 255, 255, 255, 255), BLUE, 0, 0, 255},
        {premultipliedTexture(4, 4, 255, 255, 255, 255), Color{0, 1, 0, 0.5f}, 128, 255, 128},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The boxes are 100 wide and 200 apart, with centres from -800 to 400, so no case touches
        // its neighbour and one frame tests them all.
        GameObject* obj = box("tex" + std::to_string(i), {100, 100}, {-800 + 200.f * i, 0}, cases[i].tint);
        obj->getComponent<Image>()->texture = cases[i].texture;
    }
    draw();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(near(atOffset({-800 + 200.f * i, 0}), cases[i].r, cases[i].g, cases[i].b))
            << "case " << i;
}

TEST_F(RendererTest, APictureDrawnFromItsOwnPixelsIsLetGoOnceNoFrameDrawsIt) {
    auto picture = premultipliedTexture(8, 8, 255, 0, 200, 0);
    GameObject* obj = box("cover", {100, 100}, {}, Color{});
    obj->getComponent<Image>()->texture = picture;
    draw();
    EXPECT_TRUE(near(atOffset({0, 0}), 0, 200, 0));
    // The test and the Image hold one reference each, so a third can only be the renderer's.
    EXPECT_GT(picture.use_count(), 2) << "the surface reads the texture and holds it";
    obj->getComponent<Image>()->texture = nullptr;
    // The renderer gives up its reference in a frame that no longer draws the picture, so this
    // draw is needed before the count can fall to the test's own 1.
    draw();
    EXPECT_EQ(picture.use_count(), 1) << "no copy and no reference left behind";
}

TEST_F(RendererTest, TextureRowsRunTopToBottom) {
    auto t = std::make_shared<Texture>();
    t->width = 1;
    t->height = 2;
    // The first row in memory must appear at the top.
    t->rgba = {255, 0, 0, 255, /* bottom row */ 0, 0, 255, 255};
    GameObject* obj = box("split", {200, 200}, {}, Color{});
    obj->getComponent<Image>()->texture = t;
    draw();
    // Smoothing may blend the two rows around the middle of the box, so the samples stay near its
    // top and bottom and allow a wider tolerance.
    EXPECT_TRUE(near(atOffset({0, 80}), 255, 0, 0, 20));
    EXPECT_TRUE(near(atOffset({0, -80}), 0, 0, 255, 20));
}

TEST_F(RendererTest, PictureShownMuchSmallerIsAveragedNotAliased) {
    // Red and blue stripes two pixels wide, drawn at a sixteenth of their size.
    auto t = std::make_shared<Texture>();
    // The box is 64 units wide, which is 32 window pixels, so each pixel covers 16 texels, or four
    // red and blue pairs. Their average is about (128, 0, 128). Picking one texel in every 16
    // would hit the same stripe each time and give a single pure colour.
    t->width = t->height = 512;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            t->rgba.insert(t->rgba.end(),
                           {uint8_t(x / 2 % 2 ? 0 : 255), 0, uint8_t(x / 2 % 2 ? 255 : 0), 255});
    GameObject* obj = box("stripes", {64, 64}, {}, Color{});
    obj->getComponent<Image>()->texture = t;
    draw();
    for (float dx : {-8.f, 0.f, 8.f})
        EXPECT_TRUE(near(atOffset({dx, 0}), 128, 0, 128, 24));
}

TEST_F(RendererTest, RotationTurnsCounterClockwiseAboutThePivot) {
    GameObject* bar = box("bar", {400, 40}, {}, RED);
    // The bar, 400 wide and 40 high, now reaches 200 up and down but only 20 to each side.
    bar->setLocalRotation(90);
    draw();
    EXPECT_TRUE(near(atOffset({0, 150}), 255, 0, 0));
    EXPECT_TRUE(near(atOffset({150, 0}), 255, 255, 255));

    // A bar pivoted at its left end and turned 45 degrees rises to the upper right.
    bar->rect().pivot = {0, 0.5f};
    // The pivot now lies at the canvas centre, so the bar runs from there to about (283, 283). A
    // clockwise turn would colour (150, -150) instead.
    bar->setLocalRotation(45);
    draw();
    EXPECT_TRUE(near(atOffset({150, 150}), 255, 0, 0));
    EXPECT_TRUE(near(atOffset({150, -150}), 255, 255, 255));
    EXPECT_TRUE(near(atOffset({-150, -150}), 255, 255, 255));
}

TEST_F(RendererTest, ScaleStretchesAboutThePivotAndReachesChildren) {
    GameObject* parent = box("parent", {100, 100}, {-200, 0}, BLUE);
    // Moving the pivot after placing the box keeps the pivot at (-200, 0) and shifts the box,
    // which then fills x from -200 to 0 and y from 0 to 100 once scaled.
    parent->rect().pivot = {0, 0};
    parent->setLocalScale({2, 1, 1});
    GameObject* child = box("child", {20, 20}, {0, 0}, GREEN, parent);
    (void)child;
    draw();
    // The pivot is the lower-left corner, so the box grows to the right only.
    EXPECT_TRUE(near(atOffset({-200 + 190, 50}), 0, 0, 255));
    EXPECT_TRUE(near(atOffset({-200 - 10, 50}), 255, 255, 255));
    // Only x is scaled, so the height stays 100 and a point at 110 is above the box.
    EXPECT_TRUE(near(atOffset({-200 + 50, 110}), 255, 255, 255));
    // The child sits at the parent's centre (100, 50 in its space) and is 40 wide on the canvas.
    EXPECT_TRUE(near(atOffset({-200 + 100 + 17, 50}), 0, 255, 0));
    EXPECT_TRUE(near(atOffset({-200 + 100 + 24, 50}), 0, 0, 255));
}

TEST_F(RendererTest, MaskClipsChildrenToTheViewport) {
    GameObject* viewport = box("viewport", {200, 200}, {}, BLUE);
    viewport->addComponent<RectMask>();
    // The child would reach 400 to each side, but the viewport ends at 100.
    box("wide", {800, 50}, {}, RED, viewport);
    draw();
    EXPECT_TRUE(near(atOffset({90, 0}), 255, 0, 0));
    EXPECT_TRUE(near(atOffset({150, 0}), 255, 255, 255));
    EXPECT_TRUE(near(atOffset({-150, 0}), 255, 255, 255));
    // Siblings after the clipped subtree are drawn unclipped again.
    box("after", {50, 50}, {300, 0}, GREEN);
    draw();
    EXPECT_TRUE(near(atOffset({300, 0}), 0, 255, 0));
}

TEST_F(RendererTest, InactiveObjectAndItsChildrenAreNotDrawn) {
    GameObject* hidden = box("hidden", {100, 100}, {}, RED);
    box("child", {50, 50}, {}, GREEN, hidden);
    // The child stays active itself, so it must vanish only because its parent is inactive.
    hidden->setActive(false);
    box("shown", {100, 100}, {200, 0}, BLUE);
    draw();
    EXPECT_TRUE(near(atOffset({0, 0}), 255, 255, 255));
    EXPECT_TRUE(near(atOffset({200, 0}), 0, 0, 255));
}

TEST_F(RendererTest, LaterSiblingsAndChildrenDrawOver) {
    GameObject* under = box("under", {200, 200}, {}, RED);
    box("child", {50, 50}, {}, BLUE, under);
    // Covers x and y from 0 to 100 from the centre, so it overlaps the first box but only touches
    // the child at a corner.
    box("over", {100, 100}, {50, 50}, GREEN);
    draw();
    // The centre maps to window pixel (480, 270). The last box ends at the top edge of row 270, so
    // the child is still visible there.
    EXPECT_TRUE(near(atOffset({0, 0}), 0, 0, 255));
    EXPECT_TRUE(near(atOffset({60, 60}), 0, 255, 0));
    EXPECT_TRUE(near(atOffset({-60, -60}), 255, 0, 0));
}

TEST_F(RendererTest, CollapsedObjectDoesNotStopTheRestOfTheFrame) {
    GameObject* popIn = box("popIn", {100, 100}, {}, RED);
    // A zero scale can't be inverted. Given such a matrix, a cairo context enters an error state
    // and ignores all later drawing, so the object must be skipped before its matrix is applied.
    // The status check in draw would catch it too.
    popIn->setLocalScale({0, 0, 1});
    box("next", {100, 100}, {200, 0}, BLUE);
    draw();
    EXPECT_TRUE(near(atOffset({0, 0}), 255, 255, 255));
    EXPECT_TRUE(near(atOffset({200, 0}), 0, 0, 255));
}

TEST_F(RendererTest, CanvasIsFittedAndLetterboxed) {
    // The scale is the smaller of 1000 / 1920 and 1000 / 1080, about 0.52. The canvas fills the
    // width but is only 562.5 pixels high, which leaves bars of 218.75 above and below: rows 10
    // and 990 are in the bars, row 500 is not.
    width = 1000;
    height = 1000;
    box("full", {1920, 1080}, {}, GREEN);
    draw();
    const Pixel bar = windowPixel(500, 10);
    EXPECT_TRUE(near(bar, 0x24, 0x2B, 0x4A));
    EXPECT_TRUE(near(windowPixel(500, 990), 0x24, 0x2B, 0x4A));
    EXPECT_TRUE(near(windowPixel(500, 500), 0, 255, 0));
    EXPECT_TRUE(near(windowPixel(2, 500), 0, 255, 0));
    const CanvasFit fit = CanvasFit::fit({1920, 1080}, 1000, 1000);
    EXPECT_FLOAT_EQ(fit.scale, 1000.f / 1920.f);
    // Window and canvas conversion must undo each other.
    const Vec2 back = fit.toCanvas(fit.toWindow({100, 200}));
    EXPECT_NEAR(back.x, 100, 1e-3);
    EXPECT_NEAR(back.y, 200, 1e-3);
}

TEST_F(RendererTest, RoundedCornersLeaveTheCornerEmpty) {
    GameObject* panel = box("panel", {300, 300}, {}, BLUE);
    panel->getComponent<Image>()->cornerRadius = 80;
    draw();
    // The corner's arc is centred at (-70, 70). This point is about 106 away from it, beyond the
    // radius of 80, while (-145, 0) lies by the straight part of the left edge.
    EXPECT_TRUE(near(atOffset({-145, 145}), 255, 255, 255));
    EXPECT_TRUE(near(atOffset({-145, 0}), 0, 0, 255));
}

// Counts pixels of a region whose colour is close to one of the two given hues.
struct HueCount {
    int red = 0, blue = 0;
};

TEST_F(RendererTest, RichTextSpansAreDrawnInTheirColours) {
    GameObject* label = engine.createObject("label");
    label->rect().centreIn({1600, 300});
    Text* text = label->addComponent<Text>();
    text->fontSize = 160;
    text->alignment = Alignment::MiddleCenter;
    // Eight equal letters, centred, put the change of colour at x = 0, so each half may hold only
    // its own hue.
    text->text = "<color=#FF0000>MMMM</color><color=#0000FF>MMMM</color>";
    draw();
    HueCount left, right;
    // Steps of 4 canvas units are every second window pixel.
    for (int y = -100; y <= 100; y += 4) {
        for (int x = -700; x <= 700; x += 4) {
            const Pixel p = atOffset({static_cast<float>(x), static_cast<float>(y)});
            HueCount& side = x < 0 ? left : right;
            // The narrow limits leave out the pale pixels where a letter's edge blends with the
            // white canvas.
            if (p.r > 180 && p.g < 90 && p.b < 90)
                ++side.red;
            if (p.b > 180 && p.r < 90 && p.g < 90)
                ++side.blue;
        }
    }
    EXPECT_GT(left.red, 100);
    EXPECT_EQ(left.blue, 0);
    EXPECT_GT(right.blue, 100);
    EXPECT_EQ(right.red, 0);
}

// Labels keep their laid-out text from frame to frame: whatever changes in a label shows in the
// next frame exactly as a renderer that never drew it before draws it, and a label no frame draws
// any more is let go.
TEST_F(RendererTest, ALabelChangedBetweenFramesIsDrawnAsNewAndAnUnshownOneIsLetGo) {
    // Each change touches one property that the kept layout depends on, so a property left out of
    // the renderer's comparison shows up under its own name.
    const struct {
        const char* name;
        void (*change)(GameObject&, Text&);
    } changes[] = {
        {"text", [](GameObject&, Text& t) { t.text = "sat on a mat"; }},
        {"colour",
         [](GameObject&, Text& t) {
             t.color = Color{0, 0, 1, 1};
         }},
        {"size", [](GameObject&, Text& t) { t.fontSize = 90; }},
        {"width, wrapped",
         [](GameObject& o, Text&) {
             // The label wraps, so a narrower rectangle has to break the line anew.
             o.rect().centreIn({300, 400});
         }},
        {"rich text off", [](GameObject&, Text& t) { t.richText = false; }},
    };
    for (const auto& c : changes) {
        GameObject* label = engine.createObject("label");
        label->rect().centreIn({900, 400});
        Text* text = label->addComponent<Text>();
        text->fontSize = 60;
        text->wrap = true;
        text->alignment = Alignment::MiddleCenter;
        text->text = "<color=#FF0000>a cat</color> sat";
        draw();
        // The second frame draws from the layout kept by the first, so the change below meets a
        // kept layout.
        draw();
        c.change(*label, *text);
        draw();
        const int stride = cairo_image_surface_get_stride(surface);
        // The bytes are copied because the next draw destroys this surface.
        const std::string drawn(reinterpret_cast<const char*>(cairo_image_surface_get_data(surface)),
                                static_cast<size_t>(stride * height));
        // A new renderer has nothing kept, so its image of the same engine is the reference. No
        // tick comes between the two, so both draw the same frame time. The images share format
        // and width, and therefore the stride.
        Renderer fresh;
        cairo_surface_t* other = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* cr = cairo_create(other);
        fresh.render(cr, engine, width, height);
        cairo_destroy(cr);
        cairo_surface_flush(other);
        const std::string expected(reinterpret_cast<const char*>(cairo_image_surface_get_data(other)),
                                   static_cast<size_t>(stride * height));
        cairo_surface_destroy(other);
        EXPECT_TRUE(drawn == expected) << c.name;
        // The label is gone after the tick, and the two frames that follow don't draw it. The
        // count is checked after the second, so a layout may outlive its label by one frame but no
        // longer.
        engine.destroy(label);
        engine.tick(0.1f);
        draw();
        draw();
        EXPECT_EQ(renderer.text().keptLayouts(), 0u) << c.name;
    }
}

TEST_F(RendererTest, MeasurerGrowsWithTextAndWraps) {
    Text t;
    t.fontSize = 50;
    t.text = "cat";
    // A width of 0 means no limit, so the text is measured on one line.
    const Vec2 shortSize = renderer.textMeasurer()(t, 0);
    t.text = "cat sat on the mat";
    const Vec2 longSize = renderer.textMeasurer()(t, 0);
    EXPECT_GT(shortSize.x, 40);
    // The text has six times as many characters, so three times the width is a loose bound that
    // holds for fonts of uneven letter widths.
    EXPECT_GT(longSize.x, shortSize.x * 3);
    EXPECT_NEAR(longSize.y, shortSize.y, 1);
    // Half the width needs at least two lines, hence a height close to double or more.
    const Vec2 wrapped = renderer.textMeasurer()(t, longSize.x / 2);
    EXPECT_LE(wrapped.x, longSize.x / 2 + 0.5f);
    EXPECT_GT(wrapped.y, shortSize.y * 1.8f);
}

TEST_F(RendererTest, ALongLineWithEllipsisIsCutToItsWidthOnOneLine) {
    Text t;
    t.fontSize = 50;
    t.text = "Goodnight, Little Star. Goodnight, Little Moon.";
    t.wrap = false;
    t.ellipsis = true;
    // With no width limit the ellipsis cuts nothing, so this is the full length of the line.
    const Vec2 whole = renderer.textMeasurer()(t, 0);
    const Vec2 cut = renderer.textMeasurer()(t, whole.x / 2);
    EXPECT_LE(cut.x, whole.x / 2 + 0.5f);
    EXPECT_NEAR(cut.y, whole.y, 1) << "one line";

    // Drawn: red only inside the label's rectangle; without the ellipsis the line runs past it.
    GameObject* label = engine.createObject("label");
    label->rect().centreIn({600, 120});
    Text* text = label->addComponent<Text>();
    text->text = t.text;
    text->fontSize = t.fontSize;
    text->wrap = false;
    text->ellipsis = true;
    text->color = RED;
    // The line starts at the left edge, so text that doesn't fit can only run out on the right.
    text->alignment = Alignment::MiddleLeft;
    // Draws first, so each call sees the current ellipsis setting. The label ends at x = 300 and
    // counting starts at 310, clear of its edge.
    auto redBeyondTheEdge = [&] {
        draw();
        int red = 0;
        for (int y = -60; y <= 60; y += 4)
            for (int x = 310; x <= 900; x += 4)
                if (const Pixel p = atOffset({static_cast<float>(x), static_cast<float>(y)});
                    p.r > 180 && p.g < 90)
                    ++red;
        return red;
    };
    EXPECT_EQ(redBeyondTheEdge(), 0);
    text->ellipsis = false;
    EXPECT_GT(redBeyondTheEdge(), 0);
}

TEST_F(RendererTest, FocusedFieldShowsCaretAfterItsText) {
    GameObject* field = box("field", {600, 120}, {}, Color{1, 1, 1, 1});
    auto* input = field->addComponent<InputField>();
    input->setText("ab");
    draw();
    // Counts dark columns along the middle row only. Steps of 2 canvas units are single window
    // pixels, so even a caret one pixel wide is met. The letters add dark columns too, which is
    // why the counts with and without focus are compared.
    auto darkColumns = [&] {
        int columns = 0;
        for (int x = -280; x < 280; x += 2) {
            if (atOffset({static_cast<float>(x), 0}).r < 120)
                ++columns;
        }
        return columns;
    };
    const int unfocused = darkColumns();
    input->focused = true;
    draw();  // frame time 0: the caret is in its visible phase
    EXPECT_GT(darkColumns(), unfocused);
}

TEST_F(RendererTest, TwoRowGridFillsColumnsTopToBottom) {
    GameObject* grid = engine.createObject("grid");
    // Anchor and pivot are both the top-left corner, so the grid grows right and down from canvas
    // point (100, 1080 - 100) = (100, 980).
    grid->rect().anchorMin = grid->rect().anchorMax = {0, 1};
    grid->rect().pivot = {0, 1};
    grid->rect().anchoredPosition = {100, -100};
    auto* layout = grid->addComponent<GridLayout>();
    // Two rows, so five cells need three columns and leave the last slot empty.
    layout->constraintCount = 2;
    layout->cellSize = {200, 150};
    layout->spacing = {20, 10};
    layout->fitToContents = true;
    const Color colours[] = {RED, GREEN, BLUE, Color{1, 1, 0, 1}, Color{0, 1, 1, 1}};
    for (int i = 0; i < 5; ++i) {
        GameObject* cell = engine.createObject("cell" + std::to_string(i), grid);
        cell->addComponent<Image>()->color = colours[i];
    }
    // The rectangles are read before any frame is drawn, so the layout has to be worked out here.
    rebuildLayoutNow(grid);
    // Column i / 2, row i % 2 from the top-left corner at (100, 980).
    for (int i = 0; i < 5; ++i) {
        // Cell 3, for example, is in column 1 and row 1: its left edge is 100 + 220 = 320 and its
        // top is 980 - 160 = 820.
        const Rect r = grid->child(i)->canvasRect();
        EXPECT_NEAR(r.x, 100 + (i / 2) * 220, 0.01) << i;
        EXPECT_NEAR(r.yMax(), 980 - (i % 2) * 160, 0.01) << i;
        EXPECT_NEAR(r.width, 200, 0.01);
        EXPECT_NEAR(r.height, 150, 0.01);
    }
    EXPECT_NEAR(grid->canvasRect().width, 3 * 200 + 2 * 20, 0.01);
    EXPECT_NEAR(grid->canvasRect().height, 2 * 150 + 10, 0.01);
    draw();
    // The samples are cell centres, 100 right of and 75 below each corner: cell 4, then cell 3,
    // then the empty sixth slot, which stays white because the grid has no image of its own.
    EXPECT_TRUE(near(at({100 + 2 * 220 + 100, 980 - 75}), 0, 255, 255));
    EXPECT_TRUE(near(at({100 + 1 * 220 + 100, 980 - 160 - 75}), 255, 255, 0));
    EXPECT_TRUE(near(at({100 + 2 * 220 + 100, 980 - 160 - 75}), 255, 255, 255));
}

TEST_F(RendererTest, FocusRingSurroundsTheFocusedObjectWhileItIsShown) {
    GameObject* ok = box("ok", {200, 100}, {}, BLUE);
    // 960 x 540 draws the canvas at half size: 4 window pixels outside the edge are 8 canvas units.
    const Vec2 justOutside{100 + 8, 0};
    draw();
    EXPECT_TRUE(near(atOffset(justOutside), 255, 255, 255));
    renderer.setFocusRing(ok);
    draw();
    EXPECT_TRUE(near(atOffset(justOutside), 255, 217, 51));
    EXPECT_TRUE(near(atOffset({}), 0, 0, 255)) << "the ring leaves the object itself as it is";
    // The ring is still set on this object, so hiding the object alone must be enough to stop the
    // ring from being drawn.
    ok->setActive(false);
    draw();
    EXPECT_TRUE(near(atOffset(justOutside), 255, 255, 255));
}

}  // namespace
}  // namespace wf::test
