/*
 * Checks that a file written through AtomicFileWriter appears under its target name whole or not
 * at all. Content gathers in a temporary file in the target's folder, and commit puts it under the
 * real name; discard, destruction or a failed commit removes it instead. The tests work in a
 * TempDir and list its names at the end, so a stray temporary file fails them as surely as wrong
 * content does. The last test covers how system error numbers become the error kinds that callers
 * see.
 */
#include "platform/atomic_file.h"

#include "file_size_limit.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace wf {
namespace {

using test::namesIn;
using test::TempDir;
namespace fs = std::filesystem;

TEST(AtomicFileWriter, TheNameShowsTheOldContentUntilTheCommitAndNothingElseRemains) {
    TempDir dir;
    const auto target = dir / "files.txt";
    test::writeFile(target, "old list\n");

    AtomicFileWriter writer;
    const Result<> opened = writer.open(target);
    ASSERT_TRUE(opened) << opened.error();
    ASSERT_TRUE(writer.write("new "));
    ASSERT_TRUE(writer.write("list\n"));
    // Mid-write, as a crash would find it: the old content under the name, the new beside it
    // under the name a clean-up looks for.
    EXPECT_EQ(test::readFile(target), "old list\n");
    EXPECT_EQ(test::readFile(AtomicFileWriter::temporaryNameFor(target)), "new list\n");
    // The count runs across writes: 4 bytes for "new " and 5 for "list\n" with its newline.
    EXPECT_EQ(writer.bytesWritten(), 9u);

    const Result<> committed = writer.commit();
    ASSERT_TRUE(committed) << committed.error();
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
        // Never discarded by hand: its destructor at the end of this block has to remove the
        // temporary file. Its target did not exist before, so new.json must not appear in the
        // listing either.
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
    // With Keep the existing name is noticed at commit, after open and write have succeeded, so
    // the refusal must also clear the temporary file.
    const Result<> kept = writer.commit(AtomicFileWriter::Existing::Keep);
    EXPECT_FALSE(kept);
    EXPECT_NE(kept.error().find("already exists"), std::string::npos) << kept.error();
    EXPECT_EQ(test::readFile(target), "first");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"index.html"});

    // The same writer is opened again, so a refused commit must leave it ready for another target.
    ASSERT_TRUE(writer.open(dir / "fresh.html"));
    ASSERT_TRUE(writer.write("new"));
    const Result<> fresh = writer.commit(AtomicFileWriter::Existing::Keep);
    EXPECT_TRUE(fresh) << fresh.error();
    EXPECT_EQ(test::readFile(dir / "fresh.html"), "new");
}

TEST(AtomicFileWriter, ALeftoverTemporaryFileIsNeitherReusedNorInTheWay) {
    TempDir dir;
    const auto target = dir / "cover.png";
    const auto leftover = AtomicFileWriter::temporaryNameFor(target);
    test::writeFile(leftover, "from an archive, or from a write that was cut off");

    const Result<> written = writeFileAtomically(target, "picture");
    EXPECT_TRUE(written) << written.error();
    EXPECT_EQ(test::readFile(target), "picture");
    EXPECT_EQ(test::readFile(leftover), "from an archive, or from a write that was cut off");
    // The two names are cover.png and the leftover; a third would be the writer's own temporary
    // file.
    EXPECT_EQ(namesIn(dir.path()).size(), 2u);
}

TEST(AtomicFileWriter, AFailedWriteNamesTheFileAndLeavesNothing) {
    TempDir dir;
    const Result<> noFolder = writeFileAtomically(dir / "missing/files.txt", "x");
    EXPECT_FALSE(noFolder);
    EXPECT_EQ(noFolder.errorKind(), ErrorKind::Failed);
    EXPECT_NE(noFolder.error().find("missing"), std::string::npos) << noFolder.error();

    // A write the device refuses half-way (here a file-size limit stands in for a full disk).
    test::FileSizeLimit limit(1000);
    // 4096 bytes against a limit of 1000, so the content cannot fit and the error must come back
    // as DiskFull.
    const Result<> refused = writeFileAtomically(dir / "big.bin", std::string(4096, 'x'));
    EXPECT_EQ(refused.errorKind(), ErrorKind::DiskFull) << refused.error();
    EXPECT_FALSE(fs::exists(dir / "big.bin"));
    // Empty also shows that the first failure did not create the folder "missing".
    EXPECT_TRUE(namesIn(dir.path()).empty());
}

TEST(AtomicFileWriter, FullDiskErrorsAreToldApart) {
    for (const int full : {ENOSPC, EDQUOT, EFBIG})
        EXPECT_EQ(systemError("Cannot write x", full).kind, ErrorKind::DiskFull) << full;
    const Error denied = systemError("Cannot write x", EACCES);
    EXPECT_EQ(denied.kind, ErrorKind::Failed);
    // The text is the caller's words, a colon and the system's message for the number.
    EXPECT_EQ(denied.text, "Cannot write x: Permission denied");
}

}  // namespace
}  // namespace wf
