/*
 * Lays out a subtree recursively and estimates text sizes when no measurer is installed. For each
 * object, its text height and the sizes its group gives the children come first, then the children
 * are laid out, and last the group fits its object and places them. The measurer is chosen once
 * and passed down the recursion.
 */
#include "engine/layout.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/layout_group.h"
#include "engine/text.h"

namespace wf {
namespace {

size_t codePoints(std::string_view s) {
    return static_cast<size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void layoutObject(GameObject& obj, const TextMeasurer& measure) {
    Text* text = obj.getComponent<Text>();
    if (text && text->fitToText && !obj.rect().stretchesY()) {
        obj.rect().size.y = measure(*text, obj.rectSize().x).y;
    }
    LayoutGroup* group = obj.getComponent<LayoutGroup>();
    // Comes before the recursion because a child's text is measured at the width set here.
    if (group)
        group->sizeChildren(obj);
    for (int i = 0; i < obj.childCount(); ++i) {
        if (GameObject* c = obj.child(i); c->activeSelf())
            layoutObject(*c, measure);
    }
    if (!group)
        return;
    // Has to follow the children's own layout, which may change their sizes, and precede
    // placeChildren, which aligns them inside the resulting rectangle.
    if (group->fitToContents) {
        const Vec2 preferred = group->preferredSize(obj);
        if (!obj.rect().stretchesX())
            obj.rect().size.x = preferred.x;
        if (!obj.rect().stretchesY())
            obj.rect().size.y = preferred.y;
    }
    group->placeChildren(obj);
}

}  // namespace

Vec2 estimateTextSize(const Text& text, float width) {
    const std::string plain = text.richText ? stripRichText(text.text) : text.text;
    const float charW = 0.5f * text.fontSize;
    const float lineH = 1.2f * text.fontSize;
    float widest = 0;
    size_t lines = 0;
    size_t start = 0;
    while (true) {
        const size_t end = plain.find('\n', start);
        const std::string_view line =
            std::string_view(plain).substr(start, end == std::string::npos ? end : end - start);
        const float lineW = static_cast<float>(codePoints(line)) * charW;
        if (text.wrap && width > 0 && lineW > width) {
            // At font size 20 a character is 10 wide, so width 95 holds 9 per line and 20
            // characters take 3 lines, 90 wide. The minimum of 1 avoids dividing by zero when not
            // even one character fits.
            const float perLine = std::max(1.f, std::floor(width / charW));
            lines += static_cast<size_t>(std::ceil(static_cast<float>(codePoints(line)) / perLine));
            widest = std::max(widest, perLine * charW);
        } else {
            ++lines;
            widest = std::max(widest, lineW);
        }
        // Tested after counting, so an empty text is still one line high and a trailing line break
        // adds an empty line.
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {widest, static_cast<float>(lines) * lineH};
}

void rebuildLayoutNow(GameObject* obj) {
    if (!obj || obj->destroyed())
        return;
    const TextMeasurer& installed = obj->engine().textMeasurer();
    const TextMeasurer measure = installed ? installed : TextMeasurer(estimateTextSize);
    layoutObject(*obj, measure);
}

}  // namespace wf
