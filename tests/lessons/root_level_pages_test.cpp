// MainO::autoGenerateRootLevelHtmls: the names and texts of the root-level copies, and names that
// would lead out of the data folder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>

#include "engine/log.h"
#include "lessons/main_o.h"
#include "lessons_fixture.h"

namespace wf::test {
namespace {

namespace fs = std::filesystem;

class RootLevelPagesTest : public ::testing::Test {
  protected:
    RootLevelPagesTest() {
        root = base / "data";
        fs::create_directories(root);
    }
    test::TempDir temp;
    const fs::path base = temp.path();
    fs::path root;
    ScopedMemoryLog log;
};

constexpr const char* PAGE =
    R"(<link href="lesson.css"><img src="pic.svg"><a href="#top">up</a><a href="http://x.org/">x</a>)"
    R"(<img src='single.png'>)";

std::string prefixed(const std::string& dirs) {
    return "<link href=\"" + dirs + "/lesson.css\"><img src=\"" + dirs + "/pic.svg\"><a href=\"" + dirs +
           "/#top\">up</a><a href=\"" + dirs + "/http://x.org/\">x</a><img src='single.png'>";
}

TEST_F(RootLevelPagesTest, CopiesNamesAndRewrittenLinks) {
    struct Row {
        std::string path;
        // The entry the page list gets; none: the path is left out.
        std::optional<std::string> listed;
        // The links' new prefix in the written copy; empty: nothing is written.
        std::string dirs;
    };
    const std::vector<Row> rows = {
        {"Lesson 2/level_1/page3.html", "Lesson 2/lv1 page3.html", "level_1"},
        {"Lesson 2/content/html/p4.html", "Lesson 2/content p4.html", "content/html"},
        {"Lesson 2/level_1/index.html", "Lesson 2/lv1 ihtml", "level_1"},
        // Directly in the top folder, or at the archive's top level: listed as it is.
        {"Lesson 2/intro.html", "Lesson 2/intro.html", ""},
        {"welcome.html", "welcome.html", ""},
        // Not pages: resource forks and other files.
        {"Lesson 2/level_1/._page3.html", std::nullopt, ""},
        {"Lesson 2/._intro.html", std::nullopt, ""},
        {"Lesson 2/level_1/lesson.css", std::nullopt, ""},
        {"Lesson 2/level_1/", std::nullopt, ""},
    };
    std::vector<std::string> paths;
    for (const Row& row : rows) {
        paths.push_back(row.path);
        if (!row.path.ends_with("/"))
            writeFile(root / row.path, PAGE);
    }
    const std::vector<std::string> result = MainO::autoGenerateRootLevelHtmls(root.string(), paths, {});

    std::vector<std::string> expected;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        if (row.listed)
            expected.push_back(*row.listed);
        if (!row.dirs.empty()) {
            EXPECT_EQ(readFile(root / *row.listed), prefixed(row.dirs));
            EXPECT_TRUE(log->contains("Write new file " + *row.listed));
        }
        // The source page itself is never changed.
        if (!row.path.ends_with("/")) {
            EXPECT_EQ(readFile(root / row.path), PAGE);
        }
    }
    EXPECT_EQ(result, expected);
}

TEST_F(RootLevelPagesTest, NamesThatLeaveTheDataFolderAreNeitherReadNorWritten) {
    const fs::path outside = base / "outside";
    writeFile(outside / "level_1/p.html", PAGE);
    fs::create_directory_symlink(outside, root / "link");
    const std::vector<std::string> paths = {
        "../outside/level_1/p.html",
        (outside / "level_1/p.html").string(),
        "link/level_1/p.html",
        "Lesson 2/a/../../../outside/level_1/p.html",
        // Inside, and missing: a warning, no entry.
        "Lesson 2/level_1/gone.html",
    };
    const std::vector<std::string> result = MainO::autoGenerateRootLevelHtmls(root.string(), paths, {});
    EXPECT_TRUE(result.empty());
    // Nothing was written beside the outside page, where the copies would have gone.
    EXPECT_THAT(std::vector<fs::path>(fs::directory_iterator(outside), fs::directory_iterator()),
                ::testing::ElementsAre(outside / "level_1"));
    EXPECT_EQ(log->count("failed to autogenerate "), paths.size()) << log->text();
    EXPECT_EQ(log->count("Write new file "), 0u);
}

TEST_F(RootLevelPagesTest, ACopyReplacesOnlyWhatThisPackageWroteBefore) {
    // Another package's copy of the same name, this package's own earlier copy, and a copy whose
    // name would land in the app's covers.
    writeFile(root / "Lesson 1/lv1 page1.html", "theirs");
    writeFile(root / "Lesson 1/lv1 page2.html", "ours before");
    const std::vector<std::string> paths = {"Lesson 1/level_1/page1.html", "Lesson 1/level_1/page2.html",
                                            "Covers/level_1/page.html"};
    for (const std::string& p : paths)
        writeFile(root / p, PAGE);
    const std::vector<std::string> result =
        MainO::autoGenerateRootLevelHtmls(root.string(), paths, {"Lesson 1/lv1 page2.html"});
    EXPECT_THAT(result, ::testing::ElementsAre("Lesson 1/lv1 page2.html"));
    EXPECT_EQ(readFile(root / "Lesson 1/lv1 page1.html"), "theirs");
    EXPECT_EQ(readFile(root / "Lesson 1/lv1 page2.html"), prefixed("level_1"));
    EXPECT_FALSE(fs::exists(root / "Covers/lv1 page.html"));
    EXPECT_TRUE(log->contains(
        "failed to autogenerate Lesson 1/lv1 page1.html e:a file of that name is already there"))
        << log->text();
    EXPECT_TRUE(
        log->contains("failed to autogenerate Covers/lv1 page.html e:it would land on the app's own Covers"));
}

}  // namespace
}  // namespace wf::test
