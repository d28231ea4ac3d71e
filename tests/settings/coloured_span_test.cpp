#include "settings/coloured_span.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace wf {
namespace {

TEST(ColouredSpan, FillsTheFirstSpanAndKeepsTheTextUpToTheNextMarkup) {
    const struct {
        std::string label;
        std::optional<std::string> filled;
    } cases[] = {
        {"Write to <color=#3333FF>old@x</color> today", "Write to <color=#3333FF>new@y</color> today"},
        {"<color=#3333FF></color>", "<color=#3333FF>new@y</color>"},
        // Two spans: the part before the first, the new span, the text between the two.
        {"A <color=#3333FF>one</color> B <color=#3333FF>two</color> C", "A <color=#3333FF>new@y</color> B "},
        {"A <color=#3333FF>one</color> B </color> C", "A <color=#3333FF>new@y</color> B "},
        // Nothing to fill: no span, an unclosed span, a closing mark-up first, another colour.
        {"Write to us", std::nullopt},
        {"Write to <color=#3333FF>us", std::nullopt},
        {"</color> then <color=#3333FF>x</color>", std::nullopt},
        {"Write to <color=#FF0000>us</color>", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(fillColouredSpan(c.label, "new@y"), c.filled);
    }
}

}  // namespace
}  // namespace wf
