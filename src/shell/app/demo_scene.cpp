/*
 * Builds a small interactive screen out of code alone: a title bar, a row of buttons, a name
 * field, a status line and a shelf of generated covers. The helpers label and panel create the
 * objects, and coverTexture paints the pictures in colours from hsv. The buttons, covers and field
 * all report by rewriting the one status text, which their handlers share through a Ref. Objects
 * are created parent first, and the layout is computed once at the end.
 */
#include "shell/app/demo_scene.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/components.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"

namespace wf {

namespace {

const Color CREAM = Color::rgb(0xFF, 0xF6, 0xE0);
const Color SUN = Color::rgb(0xFF, 0xC9, 0x3C);
const Color INK = Color::rgb(0x2E, 0x2A, 0x4F);
const Color SKY = Color::rgb(0xCF, 0xE8, 0xFF);

Color hsv(float h, float s, float v) {
    const float c = v * s;
    const float hp = std::fmod(h, 1.f) * 6;
    const float x = c * (1 - std::fabs(std::fmod(hp, 2.f) - 1));
    float r = 0, g = 0, b = 0;
    if (hp < 1)
        r = c, g = x;
    else if (hp < 2)
        r = x, g = c;
    else if (hp < 3)
        g = c, b = x;
    else if (hp < 4)
        g = x, b = c;
    else if (hp < 5)
        r = x, b = c;
    else
        r = c, b = x;
    // Lifts all three channels by the same amount so that the strongest equals v. In the example
    // above m is 0.55, giving about (1, 0.9, 0.55).
    const float m = v - c;
    return {r + m, g + m, b + m, 1};
}

// A cover picture: a soft vertical gradient with a sun-like disc, so drawing it costs what a real
// cover does.
std::shared_ptr<Texture> coverTexture(Color top, Color bottom) {
    auto t = std::make_shared<Texture>();
    t->width = 176;
    t->height = 240;
    // Four bytes a pixel, row after row: 176 x 240 x 4 = 168960 bytes. The index below relies on
    // the same order.
    t->rgba.resize(static_cast<size_t>(t->width * t->height * 4));
    for (int y = 0; y < t->height; ++y) {
        // Dividing by height - 1 makes f exactly 0 in the first row and 1 in the last, so both end
        // colours appear in full.
        const float f = static_cast<float>(y) / static_cast<float>(t->height - 1);
        for (int x = 0; x < t->width; ++x) {
            Color c = top * (1 - f) + bottom * f;
            const float dx = static_cast<float>(x) - 88, dy = static_cast<float>(y) - 96;
            // Comparing squares avoids a root for each pixel. The disc has a radius of 52 around
            // (88, 96), the middle of the width and a little off the middle of the height.
            if (dx * dx + dy * dy < 52 * 52)
                c = Color{1, 0.97f, 0.85f, 1};
            uint8_t* p = &t->rgba[static_cast<size_t>((y * t->width + x) * 4)];
            // The cast drops the fraction: the disc's green, 0.97 x 255 = 247.35, is stored as
            // 247.
            p[0] = static_cast<uint8_t>(c.r * 255);
            p[1] = static_cast<uint8_t>(c.g * 255);
            p[2] = static_cast<uint8_t>(c.b * 255);
            p[3] = 255;
        }
    }
    return t;
}

// The new object fills its parent; callers that want a margin or another place change its rect
// afterwards.
GameObject* label(Engine& engine, GameObject* parent, const std::string& name, const std::string& text,
                  float size, Color color, Alignment alignment) {
    GameObject* obj = engine.createObject(name, parent);
    obj->rect().stretchToParent();
    Text* t = obj->addComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    t->alignment = alignment;
    return obj;
}

GameObject* panel(Engine& engine, GameObject* parent, const std::string& name, Color color, float radius) {
    GameObject* obj = engine.createObject(name, parent);
    Image* image = obj->addComponent<Image>();
    image->color = color;
    image->cornerRadius = radius;
    return obj;
}

}  // namespace

GameObject* buildDemoScene(Engine& engine, int coverCount) {
    GameObject* demo = panel(engine, nullptr, "Demo", CREAM, 0);
    demo->rect().stretchToParent();

    GameObject* bar = panel(engine, demo, "TopBar", SUN, 0);
    bar->rect().anchorMin = {0, 1};
    bar->rect().anchorMax = {1, 1};
    bar->rect().pivot = {0.5f, 1};
    // The anchors span the parent's width, so the width here is a difference from it: 0 means just
    // as wide. The height is a plain 170, as both anchors share one y.
    bar->rect().size = {0, 170};
    GameObject* title =
        label(engine, bar, "Title", "<color=#E4572E>Wren</color><color=#3B5BA9>fold</color>  Let's read!", 88,
              INK, Alignment::MiddleLeft);
    title->rect().size = {-120, 0};

    GameObject* buttons = engine.createObject("Buttons", demo);
    buttons->rect().anchorMin = buttons->rect().anchorMax = {0, 1};
    buttons->rect().pivot = {0, 1};
    // Starts 40 below the 170 high bar. The buttons are 124 high and so end at 334, just above the
    // status line at 350.
    buttons->rect().anchoredPosition = {60, -210};
    auto* row = buttons->addComponent<HorizontalLayout>();
    row->spacing = 36;
    row->fitToContents = true;

    GameObject* status =
        label(engine, demo, "Status", "Tap a button or a book!", 56, INK, Alignment::MiddleLeft);
    status->rect().anchorMin = {0, 1};
    status->rect().anchorMax = {1, 1};
    status->rect().pivot = {0, 1};
    // 120 narrower than the screen and moved 60 to the right, which leaves a margin of 60 on both
    // sides.
    status->rect().size = {-120, 90};
    status->rect().anchoredPosition = {60, -350};
    // The handlers keep this Ref and ask it for the text at each use, so a press after the status
    // line is gone changes nothing.
    Ref<Text> statusText = status->getComponent<Text>();

    const struct {
        const char* name;
        Color color;
    } BUTTONS[] = {{"Play", Color::rgb(0x4C, 0xAF, 0x50)},
                   {"Hello", Color::rgb(0xF2, 0x6B, 0x3A)},
                   {"Clear", Color::rgb(0x5B, 0x6E, 0xE1)}};
    for (const auto& button : BUTTONS) {
        GameObject* b = panel(engine, buttons, button.name, button.color, 40);
        b->rect().size = {300, 124};
        label(engine, b, "Label", button.name, 56, Color{1, 1, 1, 1}, Alignment::MiddleCenter);
        b->addComponent<Button>()->onClick = [statusText](GameObject* pressed) {
            Log::info("Demo: pressed " + pressed->name());
            if (Text* t = statusText.get())
                t->text = "You pressed <color=#E4572E>" + pressed->name() + "</color>!";
        };
    }

    GameObject* field = panel(engine, demo, "NameField", Color{1, 1, 1, 1}, 32);
    field->rect().anchorMin = field->rect().anchorMax = {1, 1};
    field->rect().pivot = {1, 1};
    field->rect().size = {700, 124};
    field->rect().anchoredPosition = {-60, -210};
    GameObject* fieldText = label(engine, field, "Text", "", 52, INK, Alignment::MiddleLeft);
    fieldText->rect().size = {-60, 0};
    // Shows typed angle brackets as they are instead of reading them as colour tags.
    fieldText->getComponent<Text>()->richText = false;
    auto* input = field->addComponent<InputField>();
    input->placeholder = "Type your name";
    input->characterLimit = 24;
    input->textComponent = fieldText->getComponent<Text>();
    // Clearing the field brings back the opening prompt, so it must match the text given to the
    // status label above.
    input->onValueChanged = [statusText](const std::string& text) {
        if (Text* t = statusText.get())
            t->text = text.empty() ? "Tap a button or a book!" : "Hello, " + text + "!";
    };

    GameObject* shelf = panel(engine, demo, "Shelf", SKY, 48);
    shelf->rect().anchorMin = {0, 0};
    shelf->rect().anchorMax = {1, 0};
    shelf->rect().pivot = {0.5f, 0};
    shelf->rect().size = {-120, 580};
    shelf->rect().anchoredPosition = {0, 40};
    // Clips the covers to the shelf, as the row of them can grow wider than it.
    shelf->addComponent<RectMask>();
    GameObject* content = engine.createObject("Content", shelf);
    content->rect().anchorMin = content->rect().anchorMax = {0, 1};
    content->rect().pivot = {0, 1};
    auto* grid = content->addComponent<GridLayout>();
    // Two rows of 250 with a gap of 24 take 524 of the shelf's 580, leaving room for the padding.
    // Changing the cell height or the count means checking this sum again.
    grid->constraintCount = 2;
    grid->cellSize = {196, 250};
    grid->spacing = {28, 24};
    grid->padding = {28, 28, 16, 16};
    grid->fitToContents = true;
    auto* scroll = shelf->addComponent<ScrollRect>();
    scroll->content = content;
    scroll->vertical = false;

    for (int i = 1; i <= coverCount; ++i) {
        // Each cover moves the hue on by 0.13 of a turn, so neighbours differ clearly. From cover
        // 8 on it passes a full turn, and hsv wraps it: 1.04 counts as 0.04.
        const Color top = hsv(static_cast<float>(i) * 0.13f, 0.45f, 1.0f);
        const Color bottom = hsv(static_cast<float>(i) * 0.13f + 0.05f, 0.75f, 0.85f);
        GameObject* cover = panel(engine, content, "Cover" + std::to_string(i), Color{1, 1, 1, 1}, 28);
        cover->getComponent<Image>()->texture = coverTexture(top, bottom);
        GameObject* number =
            label(engine, cover, "Number", std::to_string(i), 64, INK, Alignment::LowerCenter);
        number->rect().size = {0, -24};
        // The number is captured by value, since the loop variable is gone by the time of a press.
        cover->addComponent<Button>()->onClick = [statusText, i](GameObject*) {
            Log::info("Demo: cover " + std::to_string(i));
            if (Text* t = statusText.get())
                t->text = "Book <color=#3B5BA9>" + std::to_string(i) + "</color> is coming soon.";
        };
    }
    // Has to follow the last cover, so that the grid and the button row are sized with all their
    // children in place.
    rebuildLayoutNow(engine.root());
    return demo;
}

}  // namespace wf
