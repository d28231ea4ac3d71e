// The string-literal encoder every injected value goes through, the HTML escape of shown values,
// and the JSON bodies of the app service's requests.

#include <gtest/gtest.h>

#include "platform/json.h"
#include "viewer/script_text.h"
#include "viewer/to_json_str.h"

namespace wf {
namespace {

// The result includes its quotes. "</" becomes "<\/", which stops a script element from ending
// early and still reads as "</"; an opening tag is left alone. The line separators U+2028 and
// U+2029 are escaped because older JavaScript engines end a string literal at them. The invalid
// byte FF becomes U+FFFD.
TEST(ScriptTextTest, LiteralsEscapeEverythingThatCouldEndTheStringOrTheScript) {
    struct Case {
        std::string in, out;
    };
    const std::vector<Case> cases = {
        {"plain", "\"plain\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"it's", "\"it's\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"line\nbreak", "\"line\\nbreak\""},
        {"</script><script>alert(1)</script>", "\"<\\/script><script>alert(1)<\\/script>\""},
        {"a\u2028b\u2029c", "\"a\\u2028b\\u2029c\""},
        {"", "\"\""},
        {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
        {"bad\xff", "\"bad\xef\xbf\xbd\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jsStringLiteral(c.in), c.out) << c.in;
        // Whatever the escapes, a JSON reader gets the text back (except invalid UTF-8, replaced).
        if (c.in != "bad\xff") {
            EXPECT_EQ(Json::parse(jsStringLiteral(c.in)).get<std::string>(), c.in);
        }
    }
}

TEST(ScriptTextTest, FilledScriptsCarryEveryValueAsALiteral) {
    // Placeholders stand without quotes, since the encoder adds them. A name used twice is filled
    // in both places.
    EXPECT_EQ(fillScript("a({{x}}, {{y}}, {{x}});", {{"x", "it's"}, {"y", "</script>\"+"}}),
              "a(\"it's\", \"<\\/script>\\\"+\", \"it's\");");
    EXPECT_EQ(fillScript("f({{x}})", {{"x", "{{y}}"}}), "f(\"{{y}}\")") << "a value is never filled again";
    EXPECT_EQ(fillScript("no values; { a: 1 }", {}), "no values; { a: 1 }");
    EXPECT_EQ(fillScript("{{x}}", {{"x", ""}}), "\"\"");
    // A placeholder with no value and one that is never closed both throw, so a half-filled script
    // can't reach a page.
    EXPECT_THROW(fillScript("f({{missing}})", {{"x", "1"}}), std::invalid_argument);
    EXPECT_THROW(fillScript("f({{x)", {{"x", "1"}}), std::invalid_argument);
}

TEST(ScriptTextTest, HtmlEscapeCoversMarkupAndBothQuotes) {
    // Text that is already escaped is escaped again: "&amp;" becomes "&amp;amp;". Callers must
    // therefore pass plain text and do so once.
    EXPECT_EQ(htmlEscape("<b a=\"1\" c='2'>&amp;</b>"),
              "&lt;b a=&quot;1&quot; c=&#39;2&#39;&gt;&amp;amp;&lt;/b&gt;");
    EXPECT_EQ(htmlEscape("ann@example.org"), "ann@example.org");
}

TEST(ToJsonStrTest, KeepsInsertionOrderNoBlanksAndJsonEscapes) {
    EXPECT_EQ(toJsonStr({}), "{}");
    EXPECT_EQ(toJsonStr({{"Email", "a"}, {"ProductId", "b"}}), "{\"Email\":\"a\",\"ProductId\":\"b\"}");
    // Order is the caller's, not alphabetical.
    EXPECT_EQ(toJsonStr({{"z", "1"}, {"a", "2"}, {"m", "3"}}), "{\"z\":\"1\",\"a\":\"2\",\"m\":\"3\"}");
    const std::string body = toJsonStr({{"Email", "o\"brien's\\x@y"}, {"Tab", "a\tb"}});
    EXPECT_EQ(body, "{\"Email\":\"o\\\"brien's\\\\x@y\",\"Tab\":\"a\\tb\"}");
    // Reading the body back shows that the escapes restore the original address.
    EXPECT_EQ(Json::parse(body)["Email"], "o\"brien's\\x@y");
}

}  // namespace
}  // namespace wf
