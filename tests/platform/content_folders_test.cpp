/*
 * Checks isInsideFolders against a real folder tree in a temporary directory, with a look-alike
 * sibling and a symlink leading out, through one table of paths and their expected answers.
 */
#include "platform/content_folders.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace wf {
namespace {

TEST(ContentFolders, InsideIsJudgedOnTheResolvedPath) {
    test::TempDir dir;
    const std::filesystem::path reader = dir / "L/Sam";
    test::writeFile(reader / "index.html", "x");
    test::writeFile(dir / "L/Sammy/index.html", "x");
    test::writeFile(dir / "secret.txt", "x");
    // The link points from inside the reader's folder back to the top directory, so up/secret.txt
    // looks inside but resolves to the secret.txt outside.
    std::filesystem::create_directory_symlink(dir.path(), reader / "up");
    const std::vector<std::filesystem::path> folders = {reader};
    const struct {
        std::filesystem::path file;
        bool inside;
    } cases[] = {
        {reader / "index.html", true},
        {reader / "pages/not-there-yet.html", true},
        {reader, true},
        {reader / "../Sam/index.html", true},
        {reader / "../Sammy/index.html", false},  // a sibling whose name starts the same
        {reader / "../../secret.txt", false},
        {reader / "up/secret.txt", false},  // a link planted among the reader's files
        {"L/Sam/index.html", false},        // relative: no place of its own
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isInsideFolders(c.file, folders), c.inside) << c.file;
    // An empty folder list holds nothing; with several folders, one that contains the file is
    // enough.
    EXPECT_FALSE(isInsideFolders(reader / "index.html", {}));
    EXPECT_TRUE(isInsideFolders(dir / "secret.txt", {reader, dir.path()}));
}

}  // namespace
}  // namespace wf
