#include "platform/json.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

struct Child {
    std::optional<int> count;
    void fields(JsonFields& f) { f.optional("count", count); }
};

// Declared out of alphabetical order on purpose: writing must keep this order.
struct Sample {
    std::string name;
    std::optional<std::string> title;
    std::optional<bool> enabled;
    std::optional<std::vector<std::string>> tags;
    std::optional<Child> child;
    std::optional<std::vector<Child>> children;
    std::optional<double> ratio;
    std::optional<std::int32_t> small;
    std::optional<std::uint8_t> byte;

    void fields(JsonFields& f) {
        f.required("name", name);
        f.optional("title", title);
        f.optional("enabled", enabled);
        f.optional("tags", tags);
        f.optional("child", child);
        f.optional("children", children);
        f.optional("ratio", ratio);
        f.optional("small", small);
        f.optional("byte", byte);
    }
};

TEST(JsonRecord, AbsentAndNullMembersStayAbsentPresentOnesAreFilled) {
    auto r = parseJsonRecord<Sample>(
        R"({"name":"n","title":null,"tags":["a","b"],"child":{},"ratio":2,"small":-7,"extra":[1,{}]})");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->name, "n");
    EXPECT_FALSE(r->title.has_value());
    EXPECT_FALSE(r->enabled.has_value());
    EXPECT_EQ(r->tags, (std::vector<std::string>{"a", "b"}));
    ASSERT_TRUE(r->child.has_value());
    EXPECT_FALSE(r->child->count.has_value());
    EXPECT_FALSE(r->children.has_value());
    EXPECT_DOUBLE_EQ(r->ratio.value(), 2.0);
    EXPECT_EQ(r->small, -7);
    EXPECT_TRUE(r.error().empty());
}

TEST(JsonRecord, WrongTypeFailsAndNamesTheMember) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"name":1})", "member 'name' should be a string but is a whole number"},
        {R"({"name":"n","title":true})", "member 'title' should be a string but is a boolean"},
        {R"({"name":"n","enabled":"yes"})", "member 'enabled' should be true or false but is a string"},
        {R"({"name":"n","tags":"a"})", "member 'tags' should be an array but is a string"},
        {R"({"name":"n","tags":["a",2]})", "member 'tags[1]' should be a string but is a whole number"},
        {R"({"name":"n","child":[]})", "member 'child' should be an object but is an array"},
        {R"({"name":"n","children":[{},{"count":"3"}]})",
         "member 'children[1].count' should be a whole number in range but is a string"},
        {R"({"name":"n","ratio":"1"})", "member 'ratio' should be a number but is a string"},
        {R"({"name":"n","small":1.5})",
         "member 'small' should be a whole number in range but is a number with a fraction"},
        {R"({"name":"n","small":3000000000})",
         "member 'small' should be a whole number in range but is a whole number"},
        {R"({"name":"n","byte":-1})",
         "member 'byte' should be a whole number in range but is a whole number"},
        {R"({"name":"n","byte":256})",
         "member 'byte' should be a whole number in range but is a whole number"},
        {R"({"title":"t"})", "missing member 'name'"},
        {R"({"name":null})", "missing member 'name'"},
        {R"([1,2])", "the record should be an object but is an array"},
        {R"("text")", "the record should be an object but is a string"},
    };
    for (const Case& c : cases) {
        auto r = parseJsonRecord<Sample>(c.text);
        EXPECT_FALSE(r) << c.text;
        EXPECT_EQ(r.error(), c.expected) << c.text;
    }
}

TEST(JsonRecord, NumbersAtTheEdgesOfTheirTypeAreRead) {
    auto r = parseJsonRecord<Sample>(R"({"name":"n","small":-2147483648,"byte":255})");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->small, INT32_MIN);
    EXPECT_EQ(r->byte, 255);
}

TEST(JsonRecord, TextThatIsNotJsonFailsWithoutQuotingIt) {
    for (const char* text :
         {"", "{", "{\"name\":\"topsecret\",}", "not json topsecret", "{\"name\":\"a\"} x"}) {
        auto r = parseJsonRecord<Sample>(text);
        EXPECT_FALSE(r) << text;
        EXPECT_TRUE(r.error().starts_with("not valid JSON")) << r.error();
        EXPECT_EQ(r.error().find("topsecret"), std::string::npos) << r.error();
    }
}

TEST(JsonRecord, WritingLeavesAbsentMembersOutAndKeepsDeclaredOrder) {
    Sample s;
    s.name = "n";
    s.tags = std::vector<std::string>{"x"};
    s.enabled = false;
    s.child = Child{3};
    s.children = std::vector<Child>{Child{}, Child{1}};
    EXPECT_EQ(toJsonText(s),
              R"({"name":"n","enabled":false,"tags":["x"],"child":{"count":3},"children":[{},{"count":1}]})");

    auto back = parseJsonRecord<Sample>(toJsonText(s));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->children->at(1).count, 1);
    EXPECT_FALSE(back->title.has_value());
}

TEST(JsonRecord, WritingInvalidUtf8NeverThrows) {
    Sample s;
    s.name = "bad \xFF byte";
    std::string text;
    EXPECT_NO_THROW(text = toJsonText(s));
    EXPECT_EQ(text, "{\"name\":\"bad \xEF\xBF\xBD byte\"}");
}

}  // namespace
}  // namespace wf
