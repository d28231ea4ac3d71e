/*
 * Feeds JSON text to the parsers of the catalogue and of the bucket-location reply, then checks
 * the values they yield or the exact error text. One well-formed manifest serves both the
 * member-by-member reading and the round trip, while the failure cases carry their own small
 * texts. Before a parsed value is read, an ASSERT stops the test with the parser's error if there
 * is none.
 */
#include "catalogue/readers_manifest.h"

#include <gtest/gtest.h>

#include "catalogue/get_bucket_url_return.h"

namespace wf {
namespace {

// The raw string holds ’ as a literal character, while the test below expects the bytes E2 80 99,
// so this file must stay saved as UTF-8. The unknown futureMember must not make the parse fail,
// and the second reader leaves out its lists to show that they are optional.
constexpr const char* GOOD_MANIFEST = R"({
  "coverszip": "Covers.zip",
  "version": "7",
  "homeUrl": "https://example.org/",
  "termsUrl": "https://example.org/terms",
  "privacyUrl": "https://example.org/privacy",
  "queriesEmail": "q@example.org",
  "customerServiceEmail": "cs@example.org",
  "futureMember": {"kept": false},
  "readers": [
    {"id": "Level 1/Max’s Kite!", "cover": "max.png", "version": "2",
     "resources": ["r"], "includedResources": ["Guide", "Cards"], "resourceTargets": ["a", "b"]},
    {"id": "Level 2/Sam", "cover": "sam.jpg", "version": "1"}
  ]
})";

TEST(ReadersManifest, ReadsEveryMemberAndTheReadersInOrder) {
    auto m = ReadersManifest::fromJsonText(GOOD_MANIFEST);
    ASSERT_TRUE(m) << m.error();
    EXPECT_EQ(m->coverszip, "Covers.zip");
    EXPECT_EQ(m->version, "7");
    EXPECT_EQ(m->homeUrl, "https://example.org/");
    EXPECT_EQ(m->termsUrl, "https://example.org/terms");
    EXPECT_EQ(m->privacyUrl, "https://example.org/privacy");
    EXPECT_EQ(m->queriesEmail, "q@example.org");
    EXPECT_EQ(m->customerServiceEmail, "cs@example.org");
    ASSERT_EQ(m->readers.size(), 2u);
    const ReaderData& max = m->readers[0];
    EXPECT_EQ(max.id, "Level 1/Max\xE2\x80\x99s Kite!");
    EXPECT_EQ(max.cover, "max.png");
    EXPECT_EQ(max.version, "2");
    EXPECT_EQ(max.resources, std::vector<std::string>{"r"});
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments; the one-element list above needs none.
    EXPECT_EQ(max.includedResources, (std::vector<std::string>{"Guide", "Cards"}));
    EXPECT_EQ(max.resourceTargets, (std::vector<std::string>{"a", "b"}));
    const ReaderData& sam = m->readers[1];
    EXPECT_EQ(sam.id, "Level 2/Sam");
    // A list left out of the JSON is nullopt, which a caller can tell apart from an empty list.
    EXPECT_FALSE(sam.includedResources.has_value());
    EXPECT_FALSE(sam.resources.has_value());
}

TEST(ReadersManifest, WrittenBackItReadsTheSame) {
    auto m = ReadersManifest::fromJsonText(GOOD_MANIFEST);
    ASSERT_TRUE(m) << m.error();
    // The comparison is between parsed records, so the spacing and member order of the written
    // text do not matter.
    auto again = ReadersManifest::fromJsonText(toJsonText(*m));
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(*again, *m);
}

TEST(ReadersManifest, BadCataloguesAreClearFailures) {
    struct Case {
        const char* text;
        const char* error;
    };
    // A null 'readers' counts as missing, not as a wrong type. Messages give the path to the fault
    // with indexes from 0, so a bad version in the second reader is 'readers[1].version'; a fault
    // in the outermost value is reported against "the record".
    const Case cases[] = {
        {"<html>503 Service Unavailable</html>", "not valid JSON (fault at byte 1)"},
        {R"({"version": "1"})", "missing member 'readers'"},
        {R"({"version": "1", "readers": null})", "missing member 'readers'"},
        {R"({"readers": {"id": "L/A"}})", "member 'readers' should be an array but is an object"},
        {R"({"version": 3, "readers": []})", "member 'version' should be a string but is a whole number"},
        {R"({"readers": [{"id": "L/A"}, {"id": "L/B", "version": 2}]})",
         "member 'readers[1].version' should be a string but is a whole number"},
        {R"({"readers": [{"id": "L/A", "includedResources": "Guide"}]})",
         "member 'readers[0].includedResources' should be an array but is a string"},
        {R"({"readers": ["L/A"]})", "member 'readers[0]' should be an object but is a string"},
        {R"([])", "the record should be an object but is an array"},
    };
    for (const Case& c : cases) {
        auto m = ReadersManifest::fromJsonText(c.text);
        EXPECT_FALSE(m) << c.text;
        EXPECT_EQ(m.error(), c.error) << c.text;
    }
}

TEST(ReadersManifest, EmptyReadersIsACatalogueWithNoReaders) {
    // An empty array succeeds where an absent one fails, and 'readers' alone is enough for a
    // catalogue to parse.
    auto m = ReadersManifest::fromJsonText(R"({"readers": []})");
    ASSERT_TRUE(m) << m.error();
    EXPECT_TRUE(m->readers.empty());
    EXPECT_FALSE(m->version.has_value());
}

TEST(GetBucketURLReturn, ReadsLocationAndRejectsAWrongType) {
    auto ok = GetBucketURLReturn::fromJsonText(
        R"({"status":"OK","statusCode":"200","location":"https://b.example/Rivadiv/"})");
    ASSERT_TRUE(ok) << ok.error();
    EXPECT_EQ(ok->location, "https://b.example/Rivadiv/");
    EXPECT_EQ(ok->statusCode, "200");

    // A reply without a location still parses, so success alone does not promise an address.
    auto none = GetBucketURLReturn::fromJsonText(R"({"status":"error"})");
    ASSERT_TRUE(none) << none.error();
    EXPECT_FALSE(none->location.has_value());

    auto bad = GetBucketURLReturn::fromJsonText(R"({"location":["x"]})");
    EXPECT_EQ(bad.error(), "member 'location' should be a string but is an array");
}

}  // namespace
}  // namespace wf
