// NamesOnDisk: which names of a package land on nothing yet inside the data root, judged from
// listings, against a root that holds folders, files and links leading in and out of it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../platform/temp_dir.h"
#include "lessons/lesson_paths.h"
#include "lessons/names_on_disk.h"

namespace wf::test {
namespace {

namespace fs = std::filesystem;

struct NameCase {
    std::string name;
    bool isNew;
};

class NamesOnDiskTest : public ::testing::Test {
  protected:
    NamesOnDiskTest() {
        fs::create_directories(root / "old/deep");
        fs::create_directories(outside);
        std::ofstream(root / "old/page.html") << "x";
        std::ofstream(root / "file.txt") << "x";
        std::ofstream(outside / "x.html") << "x";
        fs::create_directory_symlink(outside, root / "out");
        fs::create_directory_symlink(outside, root / "old/out");
        fs::create_directory_symlink(root / "old/deep", root / "old/in");
        fs::create_directory_symlink(root / "old", root / "inside");
    }

    // The same question asked of the disk, a query per name.
    bool onDisk(const std::string& name) const {
        const std::optional<std::string> path = pathInsideRoot(root.string(), name);
        std::error_code ec;
        return path && !fs::exists(fs::symlink_status(*path, ec));
    }

    TempDir temp;
    const fs::path root = temp.path() / "data";
    const fs::path outside = temp.path() / "outside";
};

TEST_F(NamesOnDiskTest, JudgesEachNameAsTheDiskDoes) {
    const NameCase cases[] = {
        {"new/page.html", true},
        {"new/", true},
        {"top.html", true},
        {"old", false},
        {"old/", false},
        {"old/page.html", false},
        {"old/page.html/", true},
        {"old/new.html", true},
        {"old/deep", false},
        {"old/deep/new.html", true},
        {"old/page.html/below", true},
        {"file.txt", false},
        {"file.txt/below", true},
        // Links: seen, never followed, unless the disk is asked.
        {"out", false},
        {"out/x.html", false},
        {"out/new.html", false},
        {"old/out", false},
        {"old/out/new.html", false},
        {"old/in/new.html", true},
        {"inside/new.html", true},
        {"inside/page.html", false},
        // Names that are not plain.
        {"old/./new.html", true},
        {"old//new.html", true},
        {"./old/page.html", false},
        {"/abs.html", false},
        {"", false},
        {std::string("new/a\0b", 7), false},
    };
    NamesOnDisk names(root.string());
    for (const NameCase& c : cases) {
        EXPECT_EQ(names.isNewInside(c.name), c.isNew) << c.name;
        EXPECT_EQ(names.isNewInside(c.name), onDisk(c.name)) << c.name;
    }
}

TEST_F(NamesOnDiskTest, ANameThatClimbsIsNeverNew) {
    // Once "new" exists, "new/../old/page.html" reaches the existing page; an undo of a record
    // that named it would delete the page.
    NamesOnDisk names(root.string());
    for (const std::string name :
         {"new/../old/page.html", "new/../fresh.html", "../outside/new.html", "old/.."})
        EXPECT_FALSE(names.isNewInside(name)) << name;
    EXPECT_TRUE(onDisk("new/../old/page.html")) << "the disk alone does not see it";
}

TEST_F(NamesOnDiskTest, AnUnreadableFolderSendsItsNamesToTheDisk) {
    fs::permissions(root / "old/deep", fs::perms::none);
    NamesOnDisk names(root.string());
    const bool newer = names.isNewInside("old/deep/new.html");
    const bool page = names.isNewInside("old/page.html");
    fs::permissions(root / "old/deep", fs::perms::owner_all);
    EXPECT_EQ(newer, onDisk("old/deep/new.html"));
    EXPECT_FALSE(page);
}

TEST_F(NamesOnDiskTest, AMissingRootJudgesOnTheDisk) {
    NamesOnDisk names((temp.path() / "none").string());
    EXPECT_TRUE(names.isNewInside("new/page.html"));
}

}  // namespace
}  // namespace wf::test
