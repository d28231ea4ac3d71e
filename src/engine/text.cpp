/*
 * Turns colour-tagged text into single-colour runs in one left-to-right pass. Plain characters
 * gather in a buffer, and a stack of colours tells which one applies. Each accepted tag first
 * flushes the buffer under the old colour, then changes the stack. Stripping tags reuses the same
 * pass and joins the runs.
 */
#include "engine/text.h"

#include <charconv>

namespace wf {
namespace {

constexpr std::string_view OPEN = "<color=#";
constexpr std::string_view CLOSE = "</color>";

bool parseHexByte(std::string_view two, float& out) {
    int v = 0;
    auto [ptr, ec] = std::from_chars(two.data(), two.data() + 2, v, 16);
    // Both characters must be consumed: "1g" stops at the g and is refused.
    if (ec != std::errc() || ptr != two.data() + 2)
        return false;
    out = static_cast<float>(v) / 255.f;
    return true;
}

// Reads "<color=#RRGGBB>" or "<color=#RRGGBBAA>" at the start of `s`; returns its length or 0.
size_t parseOpenTag(std::string_view s, Color& color) {
    if (!s.starts_with(OPEN))
        return 0;
    const size_t close = s.find('>', OPEN.size());
    if (close == std::string_view::npos)
        return 0;
    const std::string_view hex = s.substr(OPEN.size(), close - OPEN.size());
    if (hex.size() != 6 && hex.size() != 8)
        return 0;
    Color c;
    if (!parseHexByte(hex.substr(0, 2), c.r) || !parseHexByte(hex.substr(2, 2), c.g) ||
        !parseHexByte(hex.substr(4, 2), c.b)) {
        return 0;
    }
    // Six digits leave alpha at Color's own default.
    if (hex.size() == 8 && !parseHexByte(hex.substr(6, 2), c.a))
        return 0;
    color = c;
    // For "<color=#FF0000>" the '>' is at index 14, so the length is 15.
    return close + 1;
}

}  // namespace

std::vector<TextRun> parseRichText(std::string_view text, Color base) {
    std::vector<TextRun> runs;
    // The base colour at the bottom is never popped, so back() is valid throughout.
    std::vector<Color> stack{base};
    std::string current;
    auto flush = [&] {
        if (current.empty())
            return;
        // Two adjacent red spans holding "a" and "b" become one run, "ab".
        if (!runs.empty() && runs.back().color == stack.back()) {
            runs.back().text += current;
        } else {
            runs.push_back({std::move(current), stack.back()});
        }
        current.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            Color c;
            if (const size_t n = parseOpenTag(text.substr(i), c)) {
                flush();
                stack.push_back(c);
                i += n;
                continue;
            }
            if (stack.size() > 1 && text.substr(i).starts_with(CLOSE)) {
                flush();
                stack.pop_back();
                i += CLOSE.size();
                continue;
            }
        }
        // A '<' that opens no accepted tag also lands here and is kept.
        current += text[i++];
    }
    flush();
    return runs;
}

std::string stripRichText(std::string_view text) {
    std::string out;
    for (const auto& run : parseRichText(text, Color{}))
        out += run.text;
    return out;
}

}  // namespace wf
