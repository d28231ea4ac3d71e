/*
 * Tries the libzip-backed reader on small archives built on the spot. makeZip writes an archive
 * into a temporary folder, LibzipReader opens it from a path or from bytes, and the opened archive
 * lists its entries and extracts them one by one, by their index in that list. Failures come back
 * as a Result with a message: at opening when the archive as a whole cannot be read, at extraction
 * when a single entry is refused or damaged. makeZip keeps the order it is given, so a position in
 * a test's own list is also the index to extract.
 */
#include "platform/libzip_reader.h"

#include "temp_dir.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <sys/stat.h>

namespace wf {
namespace {

using test::TempDir;

// Filled by position: the flags may be left out, but compress can only be set after symlink, as in
// {name, content, false, true}. With a name ending in "/", content and compress are ignored.
struct FixtureEntry {
    std::string name;
    std::string content;  // for a symbolic link: where it points
    bool symlink = false;
    bool compress = false;
};

// Builds an archive with libzip, entries in the given order.
void makeZip(const std::filesystem::path& file, const std::vector<FixtureEntry>& entries) {
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const FixtureEntry& e : entries) {
        zip_int64_t index = -1;
        // The empty check must come first, since back() on an empty string is undefined.
        if (!e.name.empty() && e.name.back() == '/') {
            index = zip_dir_add(archive, e.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            // The final 0 leaves the bytes with the caller. libzip reads them when zip_close
            // writes the archive, so entries has to stay alive and unchanged until then.
            zip_source_t* source = zip_source_buffer(archive, e.content.data(), e.content.size(), 0);
            index = zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_UTF_8);
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                     e.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        }
        ASSERT_GE(index, 0) << e.name << ": " << zip_strerror(archive);
        if (e.symlink) {
            // The Unix mode belongs in the upper 16 bits: S_IFLNK | 0777 is 0xA1FF, stored as
            // 0xA1FF0000. ZIP_OPSYS_UNIX tells a reader to take those bits as a Unix mode.
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
        }
    }
    ASSERT_EQ(zip_close(archive), 0);
}

TEST(ZipReader, ListsEntriesInArchiveOrderAndExtractsThem) {
    TempDir dir;
    // One deflated entry among stored ones covers both ways of reading. "Level 1/Unit 1/" has no
    // folder entry of its own, so extracting its page must also create the parents.
    makeZip(dir / "reader.zip", {{"index.html", "<html>"},
                                 {"images/", ""},
                                 {"images/cover.png", "png bytes", false, true},
                                 {"audio/song.mp3", "mp3"},
                                 {"Level 1/Unit 1/index.html", "unit"}});
    LibzipReader reader;
    for (bool fromBytes : {false, true}) {
        SCOPED_TRACE(fromBytes ? "from bytes" : "from file");
        Result<std::unique_ptr<ZipArchive>> opened =
            fromBytes ? reader.openBytes(test::readFile(dir / "reader.zip"))
                      : reader.openFile(dir / "reader.zip");
        ASSERT_TRUE(opened) << opened.error();
        const auto& entries = (*opened)->entries();
        std::vector<std::string> names;
        std::vector<bool> directories;
        for (const ZipEntry& e : entries) {
            names.push_back(e.name);
            directories.push_back(e.isDirectory);
        }
        EXPECT_EQ(names, (std::vector<std::string>{"index.html", "images/", "images/cover.png",
                                                   "audio/song.mp3", "Level 1/Unit 1/index.html"}));
        EXPECT_EQ(directories, (std::vector<bool>{false, true, false, false, false}));

        // Each way of opening gets its own folder, because extract refuses a file that already
        // exists and the second round would fail.
        const auto out = dir / (fromBytes ? "out-bytes" : "out-file");
        for (std::size_t i = 0; i < entries.size(); ++i) {
            Result<std::filesystem::path> r = (*opened)->extract(i, out);
            EXPECT_TRUE(r) << entries[i].name << ": " << r.error();
            EXPECT_EQ(*r, out / entries[i].name);
        }
        EXPECT_EQ(test::readFile(out / "images/cover.png"), "png bytes");
        EXPECT_EQ(test::readFile(out / "audio/song.mp3"), "mp3");
        EXPECT_EQ(test::readFile(out / "Level 1/Unit 1/index.html"), "unit");
        EXPECT_TRUE(std::filesystem::is_directory(out / "images"));
    }
}

TEST(ZipReader, RefusesEntriesThatWouldLeaveTheFolder) {
    TempDir dir;
    // The first two names both resolve to escaped.txt beside the output folder, and "sub/.."
    // resolves to the output folder itself. "link" is refused for being a symbolic link, though
    // its name is harmless.
    makeZip(dir / "evil.zip", {{"../escaped.txt", "x"},
                               {"sub/../../escaped.txt", "x"},
                               {"/tmp/absolute.txt", "x"},
                               {"sub/..", "x"},
                               {"link", "/etc", true},
                               {"through/file.txt", "x"}});
    const auto out = dir / "out";
    std::filesystem::create_directories(out);
    // Points back at the parent of out, so "through/file.txt" would land in dir as file.txt
    // although its name holds no "..". The link must be on disk before the extraction.
    std::filesystem::create_directory_symlink(dir.path(), out / "through");

    LibzipReader reader;
    Result<std::unique_ptr<ZipArchive>> opened = reader.openFile(dir / "evil.zip");
    // Opening succeeds even with such names; the refusal is made per entry, by extract.
    ASSERT_TRUE(opened) << opened.error();
    for (std::size_t i = 0; i < (*opened)->entries().size(); ++i) {
        const Result<std::filesystem::path> r = (*opened)->extract(i, out);
        EXPECT_FALSE(r) << (*opened)->entries()[i].name;
        EXPECT_FALSE(r.error().empty());
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "escaped.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "file.txt"));
    // symlink_status looks at the link itself; a plain exists(path) would follow it to its target.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(out / "link")));
}

// What looks like a drive or a backslash path elsewhere is an ordinary name in the folder here.
TEST(ZipReader, NamesThatStayInTheFolderOnThisPlatformAreWritten) {
    TempDir dir;
    // Only "/" separates folders here, so "..\\kept.txt" is a single file name with one backslash
    // in it, and "..name" merely starts with two dots.
    const std::vector<std::string> names = {"a:b.txt", "C:notes.txt", "..\\kept.txt", "sub/x:y.txt",
                                            "..name"};
    std::vector<FixtureEntry> entries;
    for (const std::string& name : names)
        entries.push_back({name, "in " + name});
    makeZip(dir / "names.zip", entries);
    LibzipReader reader;
    Result<std::unique_ptr<ZipArchive>> opened = reader.openFile(dir / "names.zip");
    ASSERT_TRUE(opened) << opened.error();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Result<std::filesystem::path> r = (*opened)->extract(i, dir / "out");
        EXPECT_TRUE(r) << names[i] << ": " << r.error();
        EXPECT_EQ(test::readFile(dir / "out" / names[i]), "in " + names[i]);
    }
}

TEST(ZipReader, LeavesAnExistingFileUnchanged) {
    TempDir dir;
    // Two entries aim at the same existing path, one as a file and one as a folder.
    makeZip(dir / "a.zip", {{"notes.txt", "from the archive"}, {"notes.txt/", ""}});
    test::writeFile(dir / "out/notes.txt", "mine");

    LibzipReader reader;
    Result<std::unique_ptr<ZipArchive>> opened = reader.openFile(dir / "a.zip");
    ASSERT_TRUE(opened);
    const Result<std::filesystem::path> file = (*opened)->extract(0, dir / "out");
    EXPECT_FALSE(file);
    EXPECT_NE(file.error().find("already exists"), std::string::npos) << file.error();
    // A directory entry cannot take the place of the file either.
    EXPECT_FALSE((*opened)->extract(1, dir / "out"));
    EXPECT_EQ(test::readFile(dir / "out/notes.txt"), "mine");
}

TEST(ZipReader, ReportsDamagedArchives) {
    TempDir dir;
    makeZip(dir / "good.zip", {{"a.txt", std::string(1000, 'a')}, {"b.txt", "b"}});
    const std::string good = test::readFile(dir / "good.zip");
    test::writeFile(dir / "garbage.zip", "this is not an archive at all, just text");
    // a.txt is stored, so its 1000 bytes make up most of the archive. Half the file ends inside
    // them and loses the central directory, which stands at the end.
    test::writeFile(dir / "truncated.zip", good.substr(0, good.size() / 2));

    LibzipReader reader;
    // absent.zip is never written, so a missing file must give the same message as a damaged one.
    for (const char* name : {"garbage.zip", "truncated.zip", "absent.zip"}) {
        Result<std::unique_ptr<ZipArchive>> opened = reader.openFile(dir / name);
        EXPECT_FALSE(opened) << name;
        EXPECT_NE(opened.error().find("Cannot open archive"), std::string::npos) << opened.error();
    }
    Result<std::unique_ptr<ZipArchive>> fromBytes = reader.openBytes(std::string{1, 2, 3, 4});
    EXPECT_FALSE(fromBytes);
    EXPECT_FALSE(fromBytes.error().empty());
}

TEST(ZipReader, DamagedEntryLeavesNoFileBehind) {
    TempDir dir;
    std::string text;
    // The numbered lines come to 56,890 bytes, enough for a compressed stream that reaches well
    // past the bytes damaged below.
    for (int i = 0; i < 2000; ++i) {
        text += "The cat sat on the mat. " + std::to_string(i) + "\n";
    }
    makeZip(dir / "a.zip", {{"story.txt", text, false, true}});
    // Flip bytes in the middle of the compressed data; the directory stays intact.
    std::string bytes = test::readFile(dir / "a.zip");
    // A local header has 30 fixed bytes followed by the name, here 9, so the data starts at 39 and
    // bytes 79 to 98 are flipped. This holds while the header carries no extra field.
    const std::size_t dataStart = 30 + std::string("story.txt").size();
    for (std::size_t i = dataStart + 40; i < dataStart + 60; ++i) {
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    }
    test::writeFile(dir / "damaged.zip", bytes);

    LibzipReader reader;
    Result<std::unique_ptr<ZipArchive>> opened = reader.openFile(dir / "damaged.zip");
    // The archive still opens, so the damage first shows while the entry is being extracted.
    ASSERT_TRUE(opened) << opened.error();
    const Result<std::filesystem::path> r = (*opened)->extract(0, dir / "out");
    EXPECT_FALSE(r);
    EXPECT_NE(r.error().find("story.txt"), std::string::npos) << r.error();
    EXPECT_FALSE(std::filesystem::exists(dir / "out/story.txt"));
    // is_empty throws when the folder is missing, so this also relies on extract having created it
    // before it failed.
    EXPECT_TRUE(std::filesystem::is_empty(dir / "out")) << "a temporary file was left";
}

}  // namespace
}  // namespace wf
