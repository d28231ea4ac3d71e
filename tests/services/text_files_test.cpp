/*
 * Runs the text file readers and writers against real files in a temporary folder. Input is laid
 * down as raw bytes and output is mostly read back as raw bytes, so a mistake in the code under
 * test cannot hide behind the same mistake in the helpers. Reads are checked for decoding to UTF-8
 * and for splitting into lines. Writes are checked for exact content and for what is left in the
 * folder, after a failure too.
 */
#include "services/text_files.h"
#include "../platform/temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace wf {
namespace {

namespace fs = std::filesystem;

// The value of a read that must succeed; a failed one fails the test with its error.
template <typename T>
T valueOf(const Result<T>& read) {
    // A fatal assertion needs a void function, so this one records the failure and goes on with an
    // empty value for the caller to compare.
    EXPECT_TRUE(read) << read.error();
    return read ? *read : T{};
}

class TextFilesTest : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    void writeBytes(const std::string& name, std::string_view bytes) const {
        // The stream is a temporary, closed at the end of the statement, so a read right after it
        // sees all the bytes. An existing file is cut to nothing first, which lets the table tests
        // reuse one name.
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string bytesOf(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        // The empty braces make the end iterator. A file that cannot be opened gives an empty
        // string as well.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Tests compare the whole list, so a leftover temporary file shows up as an extra name.
    std::vector<std::string> folderEntries() const { return test::namesIn(m_dir); }

    // Must stay above `m_dir`, which is initialised from it: members are built in the order of
    // declaration.
    test::TempDir m_temp;
    const fs::path m_dir = m_temp.path();
};

// "Aé€😀" in each encoding; the emoji needs a surrogate pair in UTF-16.
const std::string UTF8_TEXT = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
// The length is given because a plain C string would end at the first zero byte. The emoji U+1F600
// is the pair D83D DE00, stored low byte first as 3D D8 00 DE.
const std::string UTF16LE_TEXT("A\0\xE9\0\xAC\x20\x3D\xD8\x00\xDE", 10);
const std::string UTF16BE_TEXT("\0A\0\xE9\x20\xAC\xD8\x3D\xDE\x00", 10);
// Four characters of four bytes each make 16; U+1F600 is one unit here, without surrogates.
const std::string UTF32LE_TEXT("A\0\0\0\xE9\0\0\0\xAC\x20\0\0\x00\xF6\x01\0", 16);
const std::string UTF32BE_TEXT("\0\0\0A\0\0\0\xE9\0\0\x20\xAC\0\x01\xF6\x00", 16);

TEST_F(TextFilesTest, ByteOrderMarksSelectTheEncodingAndAreDropped) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string text;
    };
    // The UTF-32 LE mark begins with the UTF-16 LE mark FF FE, so the longer one has to be
    // recognised first. EF BF BD is U+FFFD, which stands in for what cannot be decoded: in the
    // 14-byte row, 00110000 lies just past the last code point 10FFFF, "b" survives, and the two
    // bytes left over become a second U+FFFD.
    const Case cases[] = {
        {"no mark", UTF8_TEXT, UTF8_TEXT},
        {"utf-8 mark", "\xEF\xBB\xBF" + UTF8_TEXT, UTF8_TEXT},
        {"utf-16 le", "\xFF\xFE" + UTF16LE_TEXT, UTF8_TEXT},
        {"utf-16 be", "\xFE\xFF" + UTF16BE_TEXT, UTF8_TEXT},
        {"utf-32 le", std::string("\xFF\xFE\0\0", 4) + UTF32LE_TEXT, UTF8_TEXT},
        {"utf-32 be", std::string("\0\0\xFE\xFF", 4) + UTF32BE_TEXT, UTF8_TEXT},
        {"utf-32 beyond unicode and a short last unit", std::string("\0\0\xFE\xFF\0\x11\0\0\0\0\0b\0\0", 14),
         "\xEF\xBF\xBD"
         "b\xEF\xBF\xBD"},
        {"mark only", "\xFF\xFE", ""},
        {"a mark later in the text stays", "a\xEF\xBB\xBF", "a\xEF\xBB\xBF"},
        {"bytes that are not utf-8 pass unchanged", std::string("\xFF\x00z", 3), std::string("\xFF\x00z", 3)},
        {"lone surrogate",
         std::string("\xFF\xFE\x3D\xD8"
                     "b\0",
                     6),
         "\xEF\xBF\xBD"
         "b"},
        {"odd last byte", std::string("\xFE\xFF\0a\0", 5), "a\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        writeBytes("t.txt", c.bytes);
        EXPECT_EQ(valueOf(readTextFile(path("t.txt"))), c.text) << c.what;
    }
}

TEST_F(TextFilesTest, LinesEndAtAnyLineEnding) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    // An ending closes a line and does not open another, so "a\nb" and "a\nb\n" give the same
    // list, and an empty file gives no lines while "\n" gives one empty line. CR LF counts once
    // but LF CR twice: in "c\n\rd" the LF ends "c" and the CR ends an empty line.
    const Case cases[] = {
        {"a/\na/b.png\n\n", {"a/", "a/b.png", ""}},
        {"a\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"a\r\nb\rc\n\rd", {"a", "b", "c", "", "d"}},
        {"a\r\n", {"a"}},
        {"a\r", {"a"}},
        {"\n", {""}},
        {"\r\n\r\n", {"", ""}},
        {"", {}},
        {"\xEF\xBB\xBF"
         "x\ny",
         {"x", "y"}},
        {std::string("\xFF\xFE"
                     "a\0\r\0\n\0b\0",
                     10),
         {"a", "b"}},
    };
    for (const Case& c : cases) {
        writeBytes("list.txt", c.bytes);
        EXPECT_EQ(valueOf(readTextFileToList(path("list.txt"))), c.lines) << testing::PrintToString(c.bytes);
    }
}

TEST_F(TextFilesTest, ListsAreWrittenOneLineFeedPerEntry) {
    ASSERT_TRUE(
        writeToTextFile(std::vector<std::string>{"a/", "a/b.png", "", "caf\xC3\xA9.png"}, path("files.txt")));
    EXPECT_EQ(bytesOf("files.txt"), "a/\na/b.png\n\ncaf\xC3\xA9.png\n");
    EXPECT_EQ(valueOf(readTextFileToList(path("files.txt"))),
              (std::vector<std::string>{"a/", "a/b.png", "", "caf\xC3\xA9.png"}));

    // An empty list must not become a lone line feed, which would read back as one empty entry.
    ASSERT_TRUE(writeToTextFile(std::vector<std::string>{}, path("files.txt")));
    EXPECT_EQ(bytesOf("files.txt"), "");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"files.txt"});
}

TEST_F(TextFilesTest, TextIsWrittenExactly) {
    const std::string text = "{\"readers\": []}\r\nno line feed added";
    ASSERT_TRUE(writeToTextFile(text, path("Manifest.json")));
    EXPECT_EQ(bytesOf("Manifest.json"), text);
    EXPECT_EQ(valueOf(readTextFile(path("Manifest.json"))), text);
    ASSERT_TRUE(writeToTextFile(std::string_view(), path("Manifest.json")));
    EXPECT_EQ(bytesOf("Manifest.json"), "");
}

TEST_F(TextFilesTest, ReplacingLeavesOnlyTheNewContentAndNoTemporaryFile) {
    // Far longer than the new content, so any old tail left behind would show.
    writeBytes("files.txt", std::string(10000, 'x'));
    ASSERT_TRUE(writeToTextFile(std::vector<std::string>{"short"}, path("files.txt")));
    EXPECT_EQ(bytesOf("files.txt"), "short\n");
    ASSERT_TRUE(writeToTextFile("other", path("files.txt")));
    EXPECT_EQ(bytesOf("files.txt"), "other");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"files.txt"});
}

TEST_F(TextFilesTest, AMissingFolderIsAnErrorAndCreatesNothing) {
    const std::string target = path("missing/files.txt");
    // The braced list holds both results, so both writes have run before the first check.
    for (const Result<>& written :
         {writeToTextFile(std::vector<std::string>{"a"}, target), writeToTextFile("a", target)}) {
        EXPECT_FALSE(written);
        // The error names the temporary file, since the new content goes there before the target
        // is touched. It sits in the target's own folder under a dot name.
        EXPECT_NE(written.error().find("missing/.files.txt.wf-part: No such file or directory"),
                  std::string::npos)
            << written.error();
    }
    EXPECT_TRUE(folderEntries().empty());
}

TEST_F(TextFilesTest, AFailedReplaceKeepsTheTargetAndRemovesTheTemporaryFile) {
    // A folder under the target name makes the final rename fail after the content was written.
    fs::create_directory(path("files.txt"));
    // Shows that the folder in the way was neither emptied nor replaced.
    writeBytes("files.txt/inside", "keep");
    EXPECT_FALSE(writeToTextFile(std::vector<std::string>{"a"}, path("files.txt")));
    EXPECT_TRUE(fs::is_directory(path("files.txt")));
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"files.txt"});
    EXPECT_EQ(bytesOf("files.txt/inside"), "keep");
}

TEST_F(TextFilesTest, ReadingWhatCannotBeReadIsAnError) {
    const std::string missing = "Cannot read " + path("none.txt") + ": No such file or directory";
    EXPECT_EQ(readTextFile(path("none.txt")).error(), missing);
    EXPECT_EQ(readTextFileToList(path("none.txt")).error(), missing);
    // Linux lets a folder be opened for reading and fails only at the read, so a successful open
    // proves nothing yet.
    EXPECT_EQ(readTextFileToList(m_dir.string()).error(),
              "Cannot read " + m_dir.string() + ": Is a directory");

    writeBytes("ok.txt", "x");
    EXPECT_EQ(valueOf(readTextFile(path("ok.txt"))), "x");
}

}  // namespace
}  // namespace wf
