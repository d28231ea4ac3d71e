// wrenfold-bucket, run as the build runs it, with its output read back through the app's own
// catalogue record, ZIP reader and image decoder.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "../platform/temp_dir.h"
#include "catalogue/naming_rules.h"
#include "catalogue/readers_manifest.h"
#include "catalogue/storage_layout.h"
#include "platform/libzip_reader.h"
#include "platform/stb_image_decoder.h"

namespace wf {
namespace {
namespace fs = std::filesystem;

// Both paths are fixed when the tests are compiled. The library lies in the source tree, but the
// art lies in the build tree and must be there before these tests run.
const fs::path CONTENT = fs::path(WF_SOURCE_DIR) / "content";
const fs::path ART = fs::path(WF_BINARY_DIR) / "art";

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string and
// no error, so a caller that must tell missing from empty has to check for itself.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Quotes a path for the shell. Inside single quotes only the quote itself is special, so it is
// written as a closing quote, an escaped quote and an opening one: sam's becomes 'sam'\''s'.
std::string quoted(const fs::path& p) {
    std::string s = "'";
    for (char c : p.string()) {
        s += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return s + "'";
}

// The exit code stays at -1 when there was no normal exit to take a code from.
struct RunResult {
    int exitCode = -1;
    std::string errors;
};

// The arguments go to the shell as they stand, so callers must put their paths through quoted().
// The env text comes before the program, where the shell reads NAME=value as a setting for this
// one run. The scratch folder must exist, because the redirection creates stderr.txt but no
// folder, and the next run with the same folder overwrites it.
RunResult runBucket(const std::string& args, const fs::path& scratch, const std::string& env = "") {
    const fs::path err = scratch / "stderr.txt";
    const std::string cmd = env + " " + quoted(WF_BUCKET_EXE) + " " + args + " >/dev/null 2>" + quoted(err);
    // The value from system() is a wait status, not an exit code, so it has to be unpacked with
    // the two macros.
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readBytes(err)};
}

// Every file below `root`, by relative path, with its bytes.
std::map<std::string, std::string> treeOf(const fs::path& root) {
    // A map sorted by path, so two trees can be compared with ==. Folders are left out, which
    // means that an extra empty folder does not show up as a difference.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.is_regular_file()) {
            files[fs::relative(e.path(), root).generic_string()] = readBytes(e.path());
        }
    }
    return files;
}

// A parse error is recorded as a test failure and an empty manifest is returned, since the value
// of a failed result must not be read. Tests therefore check the number of readers themselves.
ReadersManifest readManifest(const fs::path& file) {
    auto parsed = ReadersManifest::fromJsonText(readBytes(file));
    EXPECT_TRUE(parsed.ok()) << file << ": " << parsed.error();
    return parsed.ok() ? parsed.value() : ReadersManifest{};
}

// An archive unpacked with the app's reader: entry names in archive order, files under `folder`.
std::vector<std::string> unpack(const fs::path& archive, const fs::path& folder) {
    LibzipReader reader;
    auto opened = reader.openFile(archive);
    if (!opened) {
        // ASSERT cannot be used in a function that returns a value, so the failure is added by
        // hand and the function leaves with an empty list.
        ADD_FAILURE() << archive << ": " << opened.error();
        return {};
    }
    std::vector<std::string> names;
    for (size_t i = 0; i < (*opened)->entries().size(); ++i) {
        names.push_back((*opened)->entries()[i].name);
        auto done = (*opened)->extract(i, folder);
        EXPECT_TRUE(done) << archive << " " << names.back() << ": " << done.error();
    }
    return names;
}

// A picture that does not decode gives 0 by 0 after recording the failure, so a caller's check on
// the size fails as well.
std::pair<int, int> imageSize(const fs::path& file) {
    const std::string bytes = readBytes(file);
    auto decoded = StbImageDecoder().decode(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (!decoded) {
        ADD_FAILURE() << file << " does not decode: " << decoded.error();
        return {0, 0};
    }
    return {(*decoded)->width, (*decoded)->height};
}

struct StoredEntry {
    std::string name;
    unsigned dosTime, dosDate, extraLength;
};

// The local headers of an archive as written, read straight from the bytes: the app's reader
// does not show timestamps or extra fields, and those are where a build time would hide.
std::vector<StoredEntry> localHeaders(const std::string& zip) {
    // ZIP numbers are stored with the low byte first. The cast to uint8_t comes before the
    // widening, because a plain char may be signed and a byte from 0x80 up would then fill the
    // upper bits.
    auto u16 = [&](size_t at) { return unsigned(uint8_t(zip[at])) | unsigned(uint8_t(zip[at + 1])) << 8; };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    std::vector<StoredEntry> out;
    // A local header has 30 fixed bytes, followed by the name, the extra field and the data. The
    // loop ends at the first other signature, which in a plain archive is the central directory,
    // or when fewer than 30 bytes are left.
    for (size_t at = 0; at + 30 <= zip.size() && u32(at) == 0x04034b50;) {
        const unsigned flags = u16(at + 6), nameLength = u16(at + 26), extraLength = u16(at + 28);
        // With this flag set the sizes follow the data and the header may hold zeros, so the jump
        // to the next header would land in the wrong place.
        EXPECT_EQ(flags & 0x8u, 0u) << "sizes are expected in the local header";
        out.push_back({zip.substr(at + 30, nameLength), u16(at + 10), u16(at + 12), extraLength});
        // The number at offset 18 is the compressed size. A 10 byte name, no extra field and 5
        // bytes of data make a step of 30 + 10 + 0 + 5 = 45 to the next header.
        at += 30 + nameLength + extraLength + u32(at + 18);
    }
    return out;
}

// The id must be set. Its two parts are used as they are, without the changes readerLocalPath may
// make for the device.
fs::path archivePath(const fs::path& bucket, const ReaderData& r) {
    const auto parts = splitReaderId(*r.id);
    return bucket / parts.levelName / (parts.readerName + ".zip");
}

class BucketTest : public ::testing::Test {
  protected:
    // The three builds are made once and shared by the tests of this suite, so a test may read
    // them but must not write into them. "first" and "again" use the same arguments and differ
    // only in their folder; "v2" adds the update.
    static void SetUpTestSuite() {
        s_temp = std::make_unique<test::TempDir>();
        s_root = s_temp->path();
        const std::string art = " --art " + quoted(ART);
        for (const char* out : {"first", "again"}) {
            ASSERT_EQ(
                runBucket("build " + quoted(CONTENT) + " " + quoted(s_root / out) + art, s_root).exitCode, 0);
        }
        ASSERT_EQ(
            runBucket("build " + quoted(CONTENT) + " " + quoted(s_root / "v2") + art + " --update v2", s_root)
                .exitCode,
            0);
    }
    static void TearDownTestSuite() { s_temp.reset(); }

    static fs::path bucket(const char* build) { return s_root / build / "bucket" / "Rivadiv"; }
    static fs::path assets(const char* build) { return s_root / build / "assets"; }
    // Emptied on each call, so files from an earlier use cannot stand in for missing ones. For the
    // same reason a second call with the same name wipes what the first caller unpacked.
    static fs::path scratch(const std::string& name) {
        const fs::path dir = s_root / "scratch" / name;
        fs::remove_all(dir);
        fs::create_directories(dir);
        return dir;
    }

    // Held by pointer so that the folder is made in the suite's set-up and let go in its
    // tear-down, not at the program's start and end.
    static inline std::unique_ptr<test::TempDir> s_temp;
    static inline fs::path s_root;
};

TEST_F(BucketTest, CatalogueListsThreeLevelsWithAnArchivePerReader) {
    const ReadersManifest m = readManifest(bucket("first") / "Manifest.json");
    for (const auto* member :
         {&m.version, &m.homeUrl, &m.termsUrl, &m.privacyUrl, &m.queriesEmail, &m.customerServiceEmail}) {
        ASSERT_TRUE(member->has_value());
        EXPECT_FALSE((*member)->empty());
    }
    EXPECT_NE(*m.version, "1") << "the bucket's catalogue should differ from the built-in one";
    // The library must stay between 10 and 12 readers; adding more content means changing these
    // bounds.
    ASSERT_GE(m.readers.size(), 10u);
    ASSERT_LE(m.readers.size(), 12u);

    std::set<std::string> levels;
    std::set<std::string> folders;
    for (const ReaderData& r : m.readers) {
        ASSERT_TRUE(r.id && r.cover && r.version);
        levels.insert(splitReaderId(*r.id).levelName);
        const auto folder = readerLocalPath(*r.id);
        ASSERT_TRUE(folder) << *r.id;
        // The second part of the result is false when the folder was already in the set. Two
        // readers with one folder would overwrite each other on the device.
        EXPECT_TRUE(folders.insert(*folder).second) << *r.id << " shares its device folder " << *folder;

        const fs::path out = scratch(*folder);
        const auto names = unpack(archivePath(bucket("first"), r), out);
        // These pages are required in each reader's archive, whether or not the reader has
        // resources or a song of its own.
        for (const char* page : {"index.html", "assets/pages/flashcards/index.html",
                                 "assets/pages/abc/song_as_sent/U01/P28/2/index.html",
                                 "assets/pages/goodbye/song_as_sent/U01/P28/2/index.html"}) {
            EXPECT_TRUE(fs::is_regular_file(out / page)) << *r.id << " lacks " << page;
        }
        // The list of resources is optional, but where there is one it must have as many targets
        // as resources, and a page in the archive for each.
        if (r.includedResources) {
            ASSERT_TRUE(r.resourceTargets);
            EXPECT_EQ(r.resourceTargets->size(), r.includedResources->size());
            for (const auto& res : *r.includedResources) {
                EXPECT_TRUE(fs::is_regular_file(out / "resources" / res / "index.html"))
                    << *r.id << " " << res;
            }
        }
        // Folder entries first, then everything in byte order of the name.
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << *r.id;
    }
    EXPECT_EQ(levels, (std::set<std::string>{"Level 1", "Level 2", "Level 3"}));
}

TEST_F(BucketTest, CoversAreFullSizePngAndJpegPictures) {
    const ReadersManifest m = readManifest(bucket("first") / "Manifest.json");
    const fs::path out = scratch("covers");
    const auto names = unpack(bucket("first") / "Covers.zip", out);
    // One picture per reader and nothing else in the archive.
    EXPECT_EQ(names.size(), m.readers.size());
    std::set<std::string> kinds;
    for (const ReaderData& r : m.readers) {
        const fs::path cover = out / *r.cover;
        ASSERT_TRUE(fs::is_regular_file(cover)) << *r.cover;
        EXPECT_EQ(imageSize(cover), std::make_pair(637, 905)) << *r.cover;
        // The kind is read from the first bytes and not from the file name: PNG files start with
        // 0x89 and "PNG", JPEG files with FF D8 FF.
        const std::string head = readBytes(cover).substr(0, 4);
        kinds.insert(head == "\x89PNG" ? "png" : head.starts_with("\xFF\xD8\xFF") ? "jpeg" : "other");
    }
    // Both kinds must turn up among the covers, and a single picture of another kind would add
    // "other" and fail the comparison.
    EXPECT_EQ(kinds, (std::set<std::string>{"png", "jpeg"}));
}

TEST_F(BucketTest, ReaderPagesCarryWhatTheViewerInjectsInto) {
    const ReadersManifest m = readManifest(bucket("first") / "Manifest.json");
    // These are counted over the whole library, as they describe the mix of readers and not a
    // single one. Some must have a video and some not, and the same goes for a song of their own.
    size_t withVideo = 0, withOwnSong = 0, withEmptyResources = 0;
    for (const ReaderData& r : m.readers) {
        const fs::path out = scratch("pages-" + *readerLocalPath(*r.id));
        unpack(archivePath(bucket("first"), r), out);
        const std::string page = readBytes(out / "index.html");
        const std::string script = readBytes(out / "reader.js");
        // A plain text search, so quotes, blanks and the order of attributes in the page must
        // match exactly.
        for (const char* needle : {"id=\"homebtn\"", "id=\"resourcesbtn\"", "class=\"modal-content\"",
                                   "<meta name=\"viewport\"", "src=\"reader.js\""}) {
            EXPECT_NE(page.find(needle), std::string::npos) << *r.id << " lacks " << needle;
        }
        for (const char* needle : {"replayfunction", "resourceclose"}) {
            EXPECT_NE(script.find(needle), std::string::npos) << "reader.js lacks " << needle;
        }
        withVideo += page.find("class=\"videoAnimVid\"") != std::string::npos;
        withOwnSong += fs::exists(out / "assets/pages/songs/song_as_sent/U01/P28/2/index.html");
        // Counts only a list that is present but empty. A reader without the member is a different
        // case and adds nothing.
        withEmptyResources += r.includedResources && r.includedResources->empty();

        // Pages come from the archive alone: nothing may reach out to the network.
        for (const auto& [name, bytes] : treeOf(out)) {
            if (name.ends_with(".html") || name.ends_with(".js") || name.ends_with(".css")) {
                EXPECT_EQ(bytes.find("http://"), std::string::npos) << *r.id << " " << name;
                EXPECT_EQ(bytes.find("https://"), std::string::npos) << *r.id << " " << name;
            }
        }
    }
    EXPECT_GT(withVideo, 0u);
    EXPECT_LT(withVideo, m.readers.size());
    EXPECT_GT(withOwnSong, 0u);
    EXPECT_LT(withOwnSong, m.readers.size()) << "some readers must lack their own song";
    EXPECT_GT(withEmptyResources, 0u) << "a reader with no included resources hides its button";
}

TEST_F(BucketTest, ReaderNamesExerciseTheNamingRules) {
    const ReadersManifest m = readManifest(bucket("first") / "Manifest.json");
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"right single quotation mark", "\u2019"},
        {"question mark", "?"},
        {"exclamation mark", "!"},
        {"comma", ","},
        {"full stop", "."},
    };
    // It is enough that one reader in the library has the character; the check is on the sample
    // content, so renaming a reader can break it.
    for (const auto& [what, character] : cases) {
        EXPECT_TRUE(std::any_of(m.readers.begin(), m.readers.end(),
                                [&](const ReaderData& r) {
                                    return splitReaderId(*r.id).readerName.find(character) !=
                                           std::string::npos;
                                }))
            << "no reader name holds a " << what;
    }
    EXPECT_TRUE(std::any_of(m.readers.begin(), m.readers.end(), [](const ReaderData& r) {
        std::string name = splitReaderId(*r.id).readerName;
        // The quotation mark is itself outside ASCII, three bytes in UTF-8, so it is removed
        // first. Otherwise it alone would satisfy the check for a letter. The loop searches again
        // after each removal until none is left.
        for (size_t at; (at = name.find("\u2019")) != std::string::npos;) {
            name.erase(at, 3);
        }
        // The cast is needed because a signed char is at most 127 and could not reach 0x80.
        return std::any_of(name.begin(), name.end(),
                           [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    })) << "no reader name holds a letter outside ASCII";
    // The archive lies under the raw name; the cloud stand-in decodes the app's URL onto it.
    for (const ReaderData& r : m.readers) {
        EXPECT_TRUE(fs::is_regular_file(archivePath(bucket("first"), r))) << *r.id;
    }
}

TEST_F(BucketTest, BuiltInAssetsHoldTheFirstStartCopiesAndPictures) {
    const ReadersManifest bucketCat = readManifest(bucket("first") / "Manifest.json");
    const ReadersManifest builtIn = readManifest(assets("first") / "Manifest.json");
    EXPECT_EQ(builtIn.version, std::optional<std::string>(BUILT_IN_COVERS_SET));
    ASSERT_EQ(builtIn.readers.size(), bucketCat.readers.size());
    // The built-in catalogue must list the same readers in the same order as the bucket's.
    for (size_t i = 0; i < builtIn.readers.size(); ++i) {
        EXPECT_EQ(builtIn.readers[i].id, bucketCat.readers[i].id);
    }
    const fs::path covers = scratch("built-in-covers");
    EXPECT_EQ(unpack(assets("first") / "Covers.zip", covers).size(), builtIn.readers.size());
    for (const ReaderData& r : builtIn.readers) {
        EXPECT_TRUE(fs::is_regular_file(covers / *r.cover)) << *r.cover;
    }
    for (const char* image : {"panel.png", "link.png", "toggleRes.png", "close.png"}) {
        // A width above 0 means that the picture was found and decoded, as imageSize gives 0 for
        // one that was not.
        EXPECT_GT(imageSize(assets("first") / "images" / image).first, 0) << image;
    }
    // The lesson browser's pages and the close picture their quit buttons point at.
    const fs::path sample = assets("first") / "RovazovOdodud";
    const std::string index = readBytes(sample / "index.html");
    const std::string cards = readBytes(sample / "assets/pages/flashcards/index.html");
    EXPECT_NE(index.find("id=\"quitbtn\""), std::string::npos);
    EXPECT_NE(index.find("url('../images/close.png')"), std::string::npos);
    // Follows the relative address from the page's own folder, one level up, as a browser would.
    EXPECT_TRUE(fs::is_regular_file(sample / "../images/close.png"));
    EXPECT_EQ(cards.find("id=\"quitbtn\""), std::string::npos) << "the browser injects this one";
    // From the flashcards folder two levels up is the sample's own assets folder, so this is a
    // second copy of the picture and not the one checked above.
    EXPECT_TRUE(fs::is_regular_file(sample / "assets/pages/flashcards/../../images/close.png"));
    for (const std::string* page : {&index, &cards}) {
        EXPECT_NE(page->find("id=\"homebtn\""), std::string::npos);
        EXPECT_NE(page->find("replayfunction"), std::string::npos);
    }
}

TEST_F(BucketTest, BuildingTwiceGivesIdenticalBytes) {
    const auto first = treeOf(s_root / "first");
    const auto again = treeOf(s_root / "again");
    // Keeps the comparison from passing on two empty or nearly empty trees.
    ASSERT_GT(first.size(), 10u);
    ASSERT_EQ(first.size(), again.size());
    size_t archives = 0;
    for (const auto& [name, bytes] : first) {
        // Equal sizes, together with each name of the first tree being found in the second, mean
        // that both hold the same names.
        ASSERT_TRUE(again.contains(name)) << name;
        // Compared inside EXPECT_TRUE, so a failure prints the file's name and not the bytes of
        // two archives.
        EXPECT_TRUE(again.at(name) == bytes) << name << " differs between two builds";
        if (name.ends_with(".zip")) {
            ++archives;
            const auto entries = localHeaders(bytes);
            EXPECT_FALSE(entries.empty()) << name;
            for (const StoredEntry& e : entries) {
                // 2024-01-01 00:00:00, and no extra field that could carry another time.
                EXPECT_EQ(e.dosDate, ((2024u - 1980u) << 9) | (1u << 5) | 1u) << name << " " << e.name;
                EXPECT_EQ(e.dosTime, 0u) << name << " " << e.name;
                EXPECT_EQ(e.extraLength, 0u) << name << " " << e.name;
            }
        }
    }
    // Makes sure the header checks above had archives to look at.
    EXPECT_GT(archives, 10u);
}

TEST_F(BucketTest, UpdateChangesTheCatalogueVersionAndOneReader) {
    const ReadersManifest v1 = readManifest(bucket("first") / "Manifest.json");
    const ReadersManifest v2 = readManifest(bucket("v2") / "Manifest.json");
    EXPECT_NE(v2.version, v1.version);
    // The updated catalogue must differ from the built-in version too, not only from the bucket's
    // earlier one.
    EXPECT_NE(v2.version, std::optional<std::string>(BUILT_IN_COVERS_SET));
    ASSERT_EQ(v2.readers.size(), v1.readers.size());
    std::vector<std::string> changed;
    for (size_t i = 0; i < v1.readers.size(); ++i) {
        const ReaderData& a = v1.readers[i];
        const ReaderData& b = v2.readers[i];
        // Readers are compared by position, so the update must keep their order; with different
        // ids the rest would compare unrelated archives.
        ASSERT_EQ(a.id, b.id);
        // Version and archive have to change together. A new version with the old bytes would be a
        // download for nothing, and new bytes under the old version would give no sign of the
        // change.
        const bool sameArchive =
            readBytes(archivePath(bucket("first"), a)) == readBytes(archivePath(bucket("v2"), b));
        if (a.version != b.version) {
            changed.push_back(*a.id);
            EXPECT_FALSE(sameArchive) << *a.id << " has a new version but the same archive";
        } else {
            EXPECT_TRUE(sameArchive) << *a.id << " changed without a new version";
        }
    }
    // Exactly one reader changes in this update, so others can be seen to stay as they were.
    EXPECT_EQ(changed.size(), 1u);
    const fs::path covers = scratch("v2-covers");
    unpack(bucket("v2") / "Covers.zip", covers);
    for (const ReaderData& r : v2.readers) {
        EXPECT_TRUE(fs::is_regular_file(covers / *r.cover)) << *r.cover;
    }
    // The app's shipped copy does not change when the bucket is updated.
    EXPECT_TRUE(treeOf(assets("first")) == treeOf(assets("v2")));
}

TEST_F(BucketTest, BadContentFailsWithAClearMessage) {
    // A copy of the library with one reader's page taken away.
    const fs::path broken = scratch("broken-content");
    // The scratch folder already exists, so the copy puts the library's contents into it, and the
    // original content stays untouched.
    fs::copy(CONTENT, broken, fs::copy_options::recursive);
    fs::remove(broken / "readers" / "sams-cat" / "index.html");
    // And one whose first level would name the folder above the bucket.
    const fs::path climbing = scratch("climbing-content");
    fs::copy(CONTENT, climbing, fs::copy_options::recursive);
    std::string library = readBytes(climbing / "library.json");
    // The name with its two quotes is 9 characters long. If the library no longer held it, replace
    // would throw at the position find returns, so the test could not go on with unchanged
    // content.
    library.replace(library.find("\"Level 1\""), 9, "\"..\"");
    // The temporary stream is closed at the end of the statement, so the changed library is on
    // disk before the tool reads it.
    std::ofstream(climbing / "library.json", std::ios::trunc) << library;

    const std::string art = " --art " + quoted(ART);
    const fs::path out = s_root / "failed";
    // A case pairs the arguments with a piece of the message expected on stderr. "v9" is an update
    // that the library does not have, "../v2" is refused for its form, and the last case leaves
    // out --art altogether.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"build " + quoted(s_root / "no-such-folder") + " " + quoted(out) + art, "library.json"},
        {"build " + quoted(CONTENT) + " " + quoted(out) + art + " --update v9", "update.json"},
        {"build " + quoted(CONTENT) + " " + quoted(out) + art + " --update ../v2", "plain folder name"},
        {"build " + quoted(broken) + " " + quoted(out) + art, "has no index.html"},
        {"build " + quoted(climbing) + " " + quoted(out) + art, "cannot be a level name"},
        {"build " + quoted(CONTENT) + " " + quoted(out) + " --art " + quoted(s_root / "no-art"),
         "cannot read"},
        {"build " + quoted(CONTENT) + " " + quoted(out), "--art"},
    };
    for (const auto& [args, message] : cases) {
        const RunResult r = runBucket(args, s_root);
        // Both checks are needed: a run could fail for another reason than the one meant, and a
        // message alone does not tell the build to stop.
        EXPECT_NE(r.exitCode, 0) << args;
        EXPECT_NE(r.errors.find(message), std::string::npos) << args << "\n" << r.errors;
    }
}

}  // namespace
}  // namespace wf
