#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/alignment.h"
#include "engine/component.h"
#include "engine/math.h"

namespace wf {

// A label. With `richText`, `<color=#RRGGBB>…</color>` (or #RRGGBBAA) spans colour parts of it.
class Text : public Cloneable<Text> {
  public:
    std::string text;  // UTF-8
    Color color;
    float fontSize = 32;
    Alignment alignment = Alignment::UpperLeft;
    bool richText = true;
    bool wrap = true;
    // One line that, when wider than the rectangle, ends in "…" where it is cut; `wrap` is then
    // not used.
    bool ellipsis = false;
    // During the layout pass, set the rectangle's height to the measured height of the text at the
    // rectangle's current width (see Engine::setTextMeasurer).
    bool fitToText = false;
    bool raycastTarget = false;
};

struct TextRun {
    std::string text;
    Color color;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Splits rich text into runs of one colour each, in order, with the tags removed. Spans nest; a tag
// that is not a well-formed colour tag, or a closing tag without an open span, stays as literal
// text. Neighbouring runs of the same colour are merged; empty runs are dropped.
std::vector<TextRun> parseRichText(std::string_view text, Color base);
// The text without its colour tags.
std::string stripRichText(std::string_view text);

}  // namespace wf
