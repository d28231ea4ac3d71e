/*
 * Checks how a data folder, a bucket address and a reader id become local paths and URLs, and how
 * stored preferences are read with their defaults. The same id is spelled in two ways: on disk the
 * reader name loses its illegal characters, while in a URL it is percent-encoded, so "Max’s Kite!"
 * is the folder "Maxs Kite!" but the archive "Max’s%20Kite%21.zip". Ids and pages that do not lead
 * to a reader folder below the data root give no value.
 */
#include "catalogue/storage_layout.h"

#include <gtest/gtest.h>

#include "platform/null_facilities.h"

namespace wf {
namespace {

TEST(StorageLayout, LocalPaths) {
    EXPECT_EQ(manifestPath("/data"), "/data/Manifest.json");
    // A slash already ending the data folder is not doubled.
    EXPECT_EQ(manifestPath("/data/"), "/data/Manifest.json");
    EXPECT_EQ(coversFolder("/data"), "/data/Covers");
    EXPECT_EQ(filesListPath(coversFolder("/data")), "/data/Covers/files.txt");
    EXPECT_EQ(readerArchiveDownloadPath("/data/L/A"), "/data/L/A/readerArchive.zip");
    EXPECT_EQ(readerFolder("/data", "Level 1/Max\xE2\x80\x99s Kite!"), "/data/Level 1/Maxs Kite!");
}

// The table holds paths relative to the data root. The last id is built with an explicit length of
// 5 because a plain literal would end at its NUL, leaving "L", which is refused merely for having
// no reader name.
TEST(StorageLayout, ReaderFolderNeverLeavesOrHitsTheDataRoot) {
    struct Case {
        std::string id;
        std::optional<std::string> local;
    };
    const Case cases[] = {
        {"Level 1/Ann\xE2\x80\x99s Big Day, Too.", "Level 1/Anns Big Day Too"},
        {"L.1/A", "L.1/A"},          // the level name goes in unchanged
        {"L/A/B", "L/A"},            // only the first two parts name the folder
        {"L/.hidden", "L/hidden"},   // the reader name loses its dots
        {"L/../etc", std::nullopt},  // so ".." cleans down to nothing
        {"../A", std::nullopt},      // a level that climbs out of the data root
        {"./Covers", std::nullopt},  // one that would be the data root itself
        {"/Covers", std::nullopt},   // an empty level, the same
        {"Loose", std::nullopt},     // no reader name
        {"L/...", std::nullopt},     // a reader name that cleans down to nothing
        {std::string("L\0x/A", 5), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readerLocalPath(c.id), c.local) << c.id;
        // Only the presence of a folder is compared, so that both functions must refuse the same
        // ids.
        EXPECT_EQ(readerFolder("/data", c.id).has_value(), c.local.has_value()) << c.id;
    }
}

// The reader folder is the one two levels below the data root, however deep the page lies under
// it. "/data/../etc/L/hostname" starts with the root as text but comes to "/etc/L/hostname", so it
// has no reader folder.
TEST(StorageLayout, APageBelongsToTheReaderFolderItLiesIn) {
    const struct {
        const char* page;
        std::optional<std::string> folder;
    } cases[] = {
        {"/data/Level 1/Sam/index.html", "/data/Level 1/Sam"},
        {"/data/L/Sam/assets/pages/abc/song_as_sent/U01/P28/2/index.html", "/data/L/Sam"},
        {"/data/L/Sam/../Ann/index.html", "/data/L/Ann"},  // what the path comes to decides
        {"/data/L/Sam", std::nullopt},                     // a folder, no page in it
        {"/data/index.html", std::nullopt},
        {"/data/../etc/L/hostname", std::nullopt},
        {"/elsewhere/L/Sam/index.html", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readerFolderOfPage("/data", c.page), c.folder) << c.page;
}

TEST(StorageLayout, BucketUrls) {
    const std::string bucket = "https://b.example/Rivadiv";
    EXPECT_EQ(manifestURL(bucket), "https://b.example/Rivadiv/Manifest.json");
    EXPECT_EQ(coversArchiveURL(bucket), "https://b.example/Rivadiv/Covers.zip");
    // The slash between level and reader stays a path separator, and ’ passes through as its raw
    // bytes.
    EXPECT_EQ(readerArchiveURL(bucket, "Level 1/Max\xE2\x80\x99s Kite!"),
              "https://b.example/Rivadiv/Level%201/Max\xE2\x80\x99s%20Kite%21.zip");
    EXPECT_EQ(readerArchiveURL(bucket, "Level 2/Is it Fun? Yes!"),
              "https://b.example/Rivadiv/Level%202/Is%20it%20Fun%3F%20Yes%21.zip");

    // Just one trailing slash is taken off, so a location ending in two keeps one. The URL
    // functions above put in their own slash after the bucket.
    const std::pair<std::string, std::string> locations[] = {
        {"https://b.example/Rivadiv/", "https://b.example/Rivadiv"},
        {"https://b.example/Rivadiv//", "https://b.example/Rivadiv/"},
        {"https://b.example/Rivadiv", "https://b.example/Rivadiv"},
        {"", ""},
    };
    for (const auto& [location, url] : locations)
        EXPECT_EQ(bucketURLFromLocation(location), url) << location;
}

TEST(StorageLayout, BuiltInAssetUrls) {
    EXPECT_EQ(builtInAssetURL("/opt/wrenfold/assets", "Manifest.json", false),
              "file:///opt/wrenfold/assets/Manifest.json");
    EXPECT_EQ(builtInAssetURL("/opt/wrenfold/assets/", "images/close.png", false),
              "file:///opt/wrenfold/assets/images/close.png");
    EXPECT_EQ(builtInAssetURL("jar:file:///app.apk!/assets", "Covers.zip", true),
              "jar:file:///app.apk!/assets/Covers.zip");
}

TEST(StorageLayout, PreferenceValues) {
    MemoryPreferences prefs;
    EXPECT_EQ(storedCoversSet(prefs), "");
    ASSERT_TRUE(prefs.setString("Covers", "1"));
    EXPECT_EQ(storedCoversSet(prefs), "1");

    // An absent value or 1 gives one row; the other stored values here, 0 and -1 included, give 2.
    const std::pair<std::optional<std::int64_t>, int> rows[] = {
        {std::nullopt, 1}, {1, 1}, {2, 2}, {0, 2}, {7, 2}, {-1, 2}};
    for (const auto& [stored, expected] : rows) {
        if (stored) {
            ASSERT_TRUE(prefs.setInt("displayRows", *stored));
        } else {
            // The rows share one prefs object, so the case without a value has to clear the key,
            // or it would read what an earlier row stored if the table were reordered.
            ASSERT_TRUE(prefs.deleteKey("displayRows"));
        }
        // The -99 appears only in a failure message, to mark the row with nothing stored.
        EXPECT_EQ(displayRows(prefs), expected) << stored.value_or(-99);
    }

    ReaderData r;
    r.id = "L/A";
    EXPECT_EQ(readerVersionKey(r), "L/A");
}

}  // namespace
}  // namespace wf
