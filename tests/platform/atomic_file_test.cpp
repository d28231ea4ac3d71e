#include "platform/atomic_file.h"

#include "file_size_limit.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace wf {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AtomicFileWriter, TheNameShowsTheOldContentUntilTheCommitAndNothingElseRemains) {
    TempDir dir;
    const auto target = dir / "files.txt";
    test::writeFile(target, "old list\n");

    AtomicFileWriter writer;
    ASSERT_TRUE(writer.open(target)) << writer.error();
    ASSERT_TRUE(writer.write("new "));
    ASSERT_TRUE(writer.write("list\n"));
    // Mid-write, as a crash would find it: the old content under the name, the new beside it
    // under the name a clean-up looks for.
    EXPECT_EQ(test::readFile(target), "old list\n");
    EXPECT_EQ(test::readFile(AtomicFileWriter::temporaryNameFor(target)), "new list\n");
    EXPECT_EQ(writer.bytesWritten(), 9u);

    ASSERT_TRUE(writer.commit()) << writer.error();
    EXPECT_EQ(test::readFile(target), "new list\n");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"files.txt"});
}

TEST(AtomicFileWriter, DiscardAndDestructionLeaveTheTargetAsItWas) {
    TempDir dir;
    const auto target = dir / "Manifest.json";
    test::writeFile(target, "cached");
    {
        AtomicFileWriter dropped;
        ASSERT_TRUE(dropped.open(target));
        ASSERT_TRUE(dropped.write("half"));
        dropped.discard();
        AtomicFileWriter abandoned;
        ASSERT_TRUE(abandoned.open(dir / "new.json"));
        ASSERT_TRUE(abandoned.write("half"));
    }
    EXPECT_EQ(test::readFile(target), "cached");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"Manifest.json"});
}

TEST(AtomicFileWriter, KeepNeverReplacesAnExistingFile) {
    TempDir dir;
    const auto target = dir / "index.html";
    test::writeFile(target, "first");

    AtomicFileWriter writer;
    ASSERT_TRUE(writer.open(target));
    ASSERT_TRUE(writer.write("second"));
    EXPECT_FALSE(writer.commit(AtomicFileWriter::Existing::Keep));
    EXPECT_NE(writer.error().find("already exists"), std::string::npos) << writer.error();
    EXPECT_EQ(test::readFile(target), "first");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"index.html"});

    ASSERT_TRUE(writer.open(dir / "fresh.html"));
    ASSERT_TRUE(writer.write("new"));
    EXPECT_TRUE(writer.commit(AtomicFileWriter::Existing::Keep)) << writer.error();
    EXPECT_EQ(test::readFile(dir / "fresh.html"), "new");
}

TEST(AtomicFileWriter, ALeftoverTemporaryFileIsNeitherReusedNorInTheWay) {
    TempDir dir;
    const auto target = dir / "cover.png";
    const auto leftover = AtomicFileWriter::temporaryNameFor(target);
    test::writeFile(leftover, "from an archive, or from a write that was cut off");

    EXPECT_FALSE(writeFileAtomically(target, "picture"));
    EXPECT_EQ(test::readFile(target), "picture");
    EXPECT_EQ(test::readFile(leftover), "from an archive, or from a write that was cut off");
    EXPECT_EQ(namesIn(dir.path()).size(), 2u);
}

TEST(AtomicFileWriter, AFailedWriteNamesTheFileAndLeavesNothing) {
    TempDir dir;
    std::string error;
    const std::error_code noFolder = writeFileAtomically(dir / "missing/files.txt", "x", &error);
    EXPECT_EQ(noFolder, std::errc::no_such_file_or_directory);
    EXPECT_NE(error.find("missing"), std::string::npos) << error;

    // A write the device refuses half-way (here a file-size limit stands in for a full disk).
    test::FileSizeLimit limit(1000);
    const std::error_code refused = writeFileAtomically(dir / "big.bin", std::string(4096, 'x'), &error);
    EXPECT_TRUE(isDiskFull(refused)) << refused.message();
    EXPECT_FALSE(fs::exists(dir / "big.bin"));
    EXPECT_TRUE(namesIn(dir.path()).empty());
}

TEST(AtomicFileWriter, FullDiskErrorsAreToldApart) {
    EXPECT_TRUE(isDiskFull(std::make_error_code(std::errc::no_space_on_device)));
    EXPECT_TRUE(isDiskFull(std::error_code(EDQUOT, std::generic_category())));
    EXPECT_TRUE(isDiskFull(std::make_error_code(std::errc::file_too_large)));
    EXPECT_FALSE(isDiskFull(std::make_error_code(std::errc::permission_denied)));
    EXPECT_FALSE(isDiskFull({}));
}

}  // namespace
}  // namespace wf
