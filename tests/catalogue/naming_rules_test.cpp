#include "catalogue/naming_rules.h"

#include <gtest/gtest.h>

#include "platform/null_facilities.h"

namespace wf {
namespace {

struct TextCase {
    std::string in;
    std::string out;
};

TEST(NamingRules, RemoveIllegalChars) {
    const TextCase cases[] = {
        {"Ann\xE2\x80\x99s Big Day, Too.", "Anns Big Day Too"},
        {"100% Fun!", "100 Fun!"},
        {"Max\xE2\x80\x99s Kite!", "Maxs Kite!"},
        {".?'\xE2\x80\x99,\"$%~@#|", ""},
        {"a.b?c'd,e\"f$g%h~i@j#k|l", "abcdefghijkl"},
        // Other quotation marks, non-ASCII letters, "/" and spaces stay.
        {"\xE2\x80\x98Zo\xC3\xAB\xE2\x80\x9D & co / x_y-z (1) [2] *+=^!",
         "\xE2\x80\x98Zo\xC3\xAB\xE2\x80\x9D & co / x_y-z (1) [2] *+=^!"},
        // A lone byte of the quotation mark's sequence is not the mark.
        {"\xE2\x80", "\xE2\x80"},
        {"..", ""},
        {"", ""},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(removeIllegalChars(c.in), c.out) << c.in;
}

TEST(NamingRules, UrlEncode) {
    const TextCase cases[] = {
        {"Level 2/Is it Fun? Yes!", "Level%202/Is%20it%20Fun%3F%20Yes%21"},
        {"Level 1/Max\xE2\x80\x99s Kite!", "Level%201/Max\xE2\x80\x99s%20Kite%21"},
        // "%" and "#" too, or the name would not survive the request; "&", "+" and "/" pass.
        {"a%20b#c&d+e/f", "a%2520b%23c&d+e/f"},
        {"Level 1/No. 1 #2 100%", "Level%201/No.%201%20%232%20100%25"},
        {"  ?"
         "?!!",
         "%20%20%3F%3F%21%21"},
        {"", ""},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(UrlEncode(c.in), c.out) << c.in;
}

TEST(NamingRules, MatchStoredReaderVerWithManifest) {
    MemoryPreferences prefs;
    ASSERT_TRUE(prefs.setString("L/A", "2"));
    ASSERT_TRUE(prefs.setString("L/Empty", ""));
    ASSERT_TRUE(prefs.setInt("L/Number", 2));

    struct Case {
        std::optional<std::string> id;
        std::optional<std::string> version;
        bool match;
    };
    const Case cases[] = {
        {"L/A", "2", true},         {"L/A", "3", false},  // any difference means an update, never ordered
        {"L/A", "2.0", false},                            // text, not numbers
        {"l/a", "2", false},                              // keys are case-sensitive
        {"L/B", "1", false},                              // nothing stored: not a match even if installed
        {"L/Empty", "", true},      {"L/Empty", std::nullopt, false},
        {"L/Number", "2", false},  // an integer under the key is not a stored version text
        {std::nullopt, "2", false},
    };
    for (const Case& c : cases) {
        ReaderData r;
        r.id = c.id;
        r.version = c.version;
        EXPECT_EQ(matchStoredReaderVerWithManifest(r, prefs), c.match)
            << r.id.value_or("<none>") << " " << r.version.value_or("<none>");
    }
}

TEST(NamingRules, SplitReaderId) {
    struct Case {
        std::string id, level, reader;
    };
    const Case cases[] = {
        {"Level 1/Max\xE2\x80\x99s Kite!", "Level 1", "Max\xE2\x80\x99s Kite!"},
        {"Loose", "Loose", ""},
        {"L/A/B", "L", "A"},
        {"/A", "", "A"},
        {"L/", "L", ""},
    };
    for (const Case& c : cases) {
        ReaderIdParts p = splitReaderId(c.id);
        EXPECT_EQ(p.levelName, c.level) << c.id;
        EXPECT_EQ(p.readerName, c.reader) << c.id;
    }
}

}  // namespace
}  // namespace wf
