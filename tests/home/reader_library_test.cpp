/*
 * Checks how readers listed in a manifest are sorted into installed and not installed by what a
 * temporary folder holds, and how byte counts become short text. The first test builds a tree from
 * the manifest, lays out one folder per state, and reads the result of libraryLevels back level by
 * level. The second test needs no files.
 */
#include "home/reader_library.h"

#include <gtest/gtest.h>

#include "../platform/temp_dir.h"
#include "catalogue/data_tree.h"
#include "catalogue/readers_manifest.h"

namespace wf {
namespace {

using test::TempDir;
using test::writeFile;

TEST(ReaderLibraryTest, LevelsListWhatIsInstalledItsSizeAndWhatWentMissing) {
    TempDir dir;
    auto manifest = ReadersManifest::fromJsonText(
        R"({"version":"1","readers":[{"id":"Level 1/Whole"},{"id":"Level 1/Broken"},{"id":"Level 1/Absent"},
            {"id":"Level 1/Half done"},{"id":"Level 2/Other"}]})");
    ASSERT_TRUE(manifest) << manifest.error();
    const DataTree tree = buildDataTree(*manifest);
    // 32 bytes in all: 11 for index.html, 8 for the folder entry and 13 for the picture, newlines
    // included.
    const std::string list = "index.html\nassets/\nassets/a.png\n";
    writeFile(dir / "Level 1/Whole/files.txt", list);
    writeFile(dir / "Level 1/Whole/index.html", std::string(1000, 'h'));
    writeFile(dir / "Level 1/Whole/assets/a.png", std::string(3000, 'p'));
    // The extra line is 15 bytes and points outside the reader's folder. It adds to the list's own
    // size, but is expected neither among the missing files nor in any other count.
    writeFile(dir / "Level 1/Broken/files.txt", list + "../outside.txt\n");
    writeFile(dir / "Level 1/Broken/index.html", std::string(500, 'h'));
    // An installation cut short is not installed, whatever its list says.
    writeFile(dir / "Level 1/Half done/files.txt", list);
    writeFile(dir / "Level 1/Half done/installing.txt", list);

    const std::vector<LibraryLevel> levels = libraryLevels(tree, dir.path().string());
    ASSERT_EQ(levels.size(), 2u);
    const LibraryLevel& one = levels[0];
    EXPECT_EQ(one.name, "Level 1");
    ASSERT_EQ(one.installed.size(), 2u);
    // The order is the manifest's, not alphabetical: Whole comes before Broken.
    EXPECT_EQ(one.installed[0].itemName, "Whole");
    EXPECT_EQ(one.installed[0].bytesOnDisk, 4000u + list.size());
    EXPECT_TRUE(one.installed[0].missing.empty());
    EXPECT_EQ(one.installed[1].itemName, "Broken");
    EXPECT_EQ(one.installed[1].missing, std::vector<std::string>{"assets/a.png"});
    // Whole gives 4000 + 32 and Broken 500 + 32 + 15, so 4579 bytes. The files of Half done add
    // nothing.
    EXPECT_EQ(one.bytesOnDisk(), 4000u + list.size() + 500u + list.size() + 15u);
    ASSERT_EQ(one.notInstalled.size(), 2u);
    EXPECT_EQ(one.notInstalled[0].id(), "Level 1/Absent");
    EXPECT_EQ(one.notInstalled[1].id(), "Level 1/Half done");
    EXPECT_EQ(levels[1].notInstalled.size(), 1u);
}

TEST(ReaderLibraryTest, SizesReadAsAGrownUpReadsThem) {
    // 1536 bytes are 1.5 KB and round up to 2 KB; from 1 MB on, one decimal is kept.
    const std::vector<std::pair<std::uint64_t, std::string>> cases = {
        {0, "0 KB"}, {1536, "2 KB"}, {1024 * 1024, "1.0 MB"}, {5u << 20, "5.0 MB"}, {3ull << 30, "3.0 GB"}};
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(readableSize(bytes), text) << bytes;
}

}  // namespace
}  // namespace wf
