#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_collation.h"

namespace wf {
namespace {

TEST(TextCollationTest, LettersBeforeCaseAndBlanksBeforeLetters) {
    struct Row {
        std::vector<std::string> given;
        std::vector<std::string> sorted;
    };
    const std::vector<Row> rows = {
        // Byte order would put every capital first.
        {{"banana", "Apple", "apple", "Banana"}, {"apple", "Apple", "banana", "Banana"}},
        {{"Lesson 2/lv1 page3.html", "welcome.html", "Lesson 2/content p4.html", "Lesson 2/lv1 ihtml",
          "Lesson 2/intro.html"},
         {"Lesson 2/content p4.html", "Lesson 2/intro.html", "Lesson 2/lv1 ihtml", "Lesson 2/lv1 page3.html",
          "welcome.html"}},
        // Digits before letters, accents after the plain letter.
        {{"b", "é", "e", "1", "f"}, {"1", "b", "e", "é", "f"}},
        // Equal texts keep their places; bytes that are no UTF-8 still order.
        {{"x", "\xff", "x", ""}, {"", "x", "x", "\xff"}},
    };
    for (const Row& row : rows) {
        std::vector<std::string> texts = row.given;
        sortCultureAware(texts);
        EXPECT_EQ(texts, row.sorted);
    }
}

}  // namespace
}  // namespace wf
