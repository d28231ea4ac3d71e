/*
 * Checks that an interrupted download is continued only when its kept bytes belong to the file now
 * wanted, and that validators saved from a reply return as conditional request headers. The
 * download tests put up to two files on disk, the bytes and their record, then call resumeHeaders,
 * recordPartial or dropStalePartials and look at both the result and the files left over. A record
 * ties the bytes to an address, a version and a validator; without a usable one the bytes are
 * dropped. Each test works in its own TempDir.
 */
#include "services/partial_download.h"

#include <gtest/gtest.h>

#include "../platform/temp_dir.h"
#include "platform/json.h"
#include "services/cache_validators.h"

namespace wf {
namespace {

using test::TempDir;

// Counted in seconds, like DAY with its 86,400. The time is passed to the calls as an argument, so
// the age limits can be tested to the exact second.
constexpr std::int64_t NOW = 1'800'000'000;
constexpr std::int64_t DAY = 24 * 60 * 60;

// The request as the caller makes it now: validators empty and keptAt 0, because those are filled
// in from a reply. Tests copy it and change members, so whatever they leave alone still matches.
PartialDownload wanted() {
    return {"Level 1/Sam’s Cat", "http://127.0.0.1:1/Rivadiv/Level%201/Sam’s%20Cat.zip", "3", {}, {}, 0};
}

// What an interrupted download leaves: the kept bytes and, when given, their record.
void leavePartial(const std::string& archive, std::optional<PartialDownload> record,
                  std::size_t bytes = 4000) {
    // A count of 0 still creates the file, so the "no bytes" case below meets an empty file, not
    // an absent one.
    test::writeFile(PartialDownload::bytesPathFor(archive), std::string(bytes, 'z'));
    if (record)
        test::writeFile(PartialDownload::recordPathFor(archive), toJsonText(*record));
}

TEST(PartialDownloadTest, TheRestIsAskedForOnlyOfTheSameFileReaderAndVersion) {
    TempDir dir;
    const std::string archive = (dir / "readerArchive.zip").string();
    const auto kept = [](std::optional<std::string> etag, std::optional<std::string> modified) {
        PartialDownload r = wanted();
        r.etag = std::move(etag);
        r.lastModified = std::move(modified);
        r.keptAt = NOW;
        return r;
    };
    // Both variants carry a strong tag that would otherwise allow resuming, so a refusal can come
    // only from the changed version or address.
    PartialDownload otherVersion = kept("\"a\"", std::nullopt);
    otherVersion.version = "4";
    PartialDownload otherUrl = kept("\"a\"", std::nullopt);
    otherUrl.url += "?x";
    struct Case {
        const char* what;
        std::optional<PartialDownload> record;
        std::size_t bytes;
        HttpPairs headers;
    };
    // A strong tag is preferred to the date. A weak tag does not promise identical bytes, so the
    // date stands in for it, and with no date nothing is resumed. With 4000 bytes kept, positions
    // 0 to 3999 are present and the range starts at 4000.
    const std::vector<Case> cases = {
        {"strong tag",
         kept("\"a\"", "Mon, 01 Jan 2001 00:00:00 GMT"),
         4000,
         {{"Range", "bytes=4000-"}, {"If-Range", "\"a\""}}},
        {"weak tag: the date",
         kept("W/\"a\"", "Mon, 01 Jan 2001 00:00:00 GMT"),
         10,
         {{"Range", "bytes=10-"}, {"If-Range", "Mon, 01 Jan 2001 00:00:00 GMT"}}},
        {"weak tag alone", kept("W/\"a\"", std::nullopt), 4000, {}},
        {"no record", std::nullopt, 4000, {}},
        {"no bytes", kept("\"a\"", std::nullopt), 0, {}},
        {"another version", otherVersion, 4000, {}},
        {"another address", otherUrl, 4000, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        leavePartial(archive, c.record, c.bytes);
        EXPECT_EQ(resumeHeaders(archive, wanted()), c.headers);
        // What cannot be resumed is not left behind to be tried again.
        EXPECT_EQ(std::filesystem::exists(PartialDownload::bytesPathFor(archive)), !c.headers.empty());
        EXPECT_EQ(std::filesystem::exists(PartialDownload::recordPathFor(archive)), !c.headers.empty());
        // The resumable cases leave both files in place, and leavePartial does not remove an older
        // record when it is given none, so the pair is cleared before the next case.
        dropPartial(archive);
    }
}

TEST(PartialDownloadTest, BytesOfAReplyWithoutAValidatorAreNotKept) {
    TempDir dir;
    const std::string archive = (dir / "readerArchive.zip").string();
    HttpRequestHandle tagged(HttpRequest::get(wanted().url));
    tagged.addResponseHeader("ETag", "\"b\"");
    leavePartial(archive, std::nullopt);
    // Only the bytes exist up to here; this call has to write the record, with the reply's tag,
    // that resumeHeaders then reads.
    recordPartial(archive, wanted(), tagged, NOW);
    EXPECT_EQ(resumeHeaders(archive, wanted()), (HttpPairs{{"Range", "bytes=4000-"}, {"If-Range", "\"b\""}}));

    HttpRequestHandle bare(HttpRequest::get(wanted().url));
    // The bytes and record of the first half are still on disk, so this reply must remove both of
    // them.
    recordPartial(archive, wanted(), bare, NOW);
    EXPECT_EQ(test::namesIn(dir.path()), std::vector<std::string>{});
}

TEST(PartialDownloadTest, AtStartOldUnwantedAndUnrecordedPartialsGo) {
    TempDir dir;
    const auto archiveOf = [&](const std::string& reader) {
        std::filesystem::create_directories(dir / ("Level 1/" + reader));
        return (dir / ("Level 1/" + reader + "/readerArchive.zip")).string();
    };
    const auto record = [](std::string id, std::int64_t keptAt) {
        PartialDownload r = wanted();
        r.readerId = std::move(id);
        r.etag = "\"a\"";
        r.keptAt = keptAt;
        return r;
    };
    // The limit includes its last second: an age of exactly 7 days, 604,800 seconds, stays, and
    // one second more goes.
    leavePartial(archiveOf("Fresh"), record("Fresh", NOW - 7 * DAY));
    leavePartial(archiveOf("Old"), record("Old", NOW - 7 * DAY - 1));
    leavePartial(archiveOf("Changed"), record("Changed", NOW));
    leavePartial(archiveOf("Unrecorded"), std::nullopt);
    test::writeFile(dir / "Level 1/Installed/files.txt", "a.html\n");

    // The callback tells whether a record is still wanted. It refuses "Changed" although that one
    // was kept just now, so the count of 3 is Old, Changed and Unrecorded; the installed folder
    // holds no partial and adds nothing.
    const int dropped = dropStalePartials(findKeptDownloads(dir.path().string()), 7, NOW,
                                          [](const PartialDownload& r) { return r.readerId != "Changed"; });
    EXPECT_EQ(dropped, 3);
    EXPECT_EQ(keptBytes(archiveOf("Fresh")), 4000u);
    for (const char* gone : {"Old", "Changed", "Unrecorded"}) {
        SCOPED_TRACE(gone);
        EXPECT_EQ(test::namesIn(dir / (std::string("Level 1/") + gone)), std::vector<std::string>{});
    }
    EXPECT_EQ(test::namesIn(dir / "Level 1/Installed"), std::vector<std::string>{"files.txt"});
}

TEST(CacheValidatorsTest, StoredValidatorsComeBackAsConditionalHeaders) {
    TempDir dir;
    const std::string path = (dir / "Manifest.json.validators").string();
    HttpRequestHandle reply(HttpRequest::get("http://127.0.0.1:1/Manifest.json"));
    reply.addResponseHeader("ETag", "\"m1\"");
    reply.addResponseHeader("Last-Modified", "Mon, 01 Jan 2001 00:00:00 GMT");
    ASSERT_TRUE(CacheValidators::of(reply).store(path));
    EXPECT_EQ(
        CacheValidators::load(path).conditionalHeaders(),
        (HttpPairs{{"If-None-Match", "\"m1\""}, {"If-Modified-Since", "Mon, 01 Jan 2001 00:00:00 GMT"}}));

    // A reply without validators leaves nothing to ask with, and no file.
    HttpRequestHandle bare(HttpRequest::get("http://127.0.0.1:1/Manifest.json"));
    // Storing a reply without validators succeeds by removing the file written above, so an older
    // reply's tag is not sent again.
    ASSERT_TRUE(CacheValidators::of(bare).store(path));
    EXPECT_FALSE(std::filesystem::exists(path));
    test::writeFile(path, "{not json");
    EXPECT_TRUE(CacheValidators::load(path).conditionalHeaders().empty());
}

// Validators kept on the device go back out as request headers: one changed to hold a line break
// would add header lines of its own, so such a record does not read. The catalogue is then asked
// for without conditions, and a download starts over without its kept bytes.
TEST(CacheValidatorsTest, AValidatorWithALineBreakIsNotKeptAsOne) {
    TempDir dir;
    const std::string validators = (dir / "Manifest.json.validators").string();
    const std::string archive = (dir / "readerArchive.zip").string();
    // The last value needs its explicit length: 5 covers the quoted tag's four characters and the
    // NUL after it, where a plain C string would end before the NUL.
    for (const std::string& bad :
         {std::string("\"m1\"\r\nX-Injected: 1"), std::string("\"m1\"\nX: 1"), std::string("\"m1\"\0X", 5)}) {
        SCOPED_TRACE(testing::PrintToString(bad));
        for (const char* member : {"ETag", "Last-Modified"}) {
            Json stored = Json::object();
            stored[member] = bad;
            test::writeFile(validators, stored.dump());
            EXPECT_EQ(CacheValidators::load(validators).conditionalHeaders(), HttpPairs{}) << member;

            // Built from a record that matches the request in address and version, so the bad
            // validator is what makes it unreadable.
            Json record = Json::parse(toJsonText(wanted()));
            record["keptAt"] = NOW;
            record[member] = bad;
            leavePartial(archive, std::nullopt);
            test::writeFile(PartialDownload::recordPathFor(archive), record.dump());
            EXPECT_EQ(resumeHeaders(archive, wanted()), HttpPairs{}) << member;
            // The kept bytes and their record are gone, while the validators file is still there:
            // load ignores the bad value without deleting the file.
            EXPECT_EQ(test::namesIn(dir.path()), std::vector<std::string>{"Manifest.json.validators"});
        }
    }
}

}  // namespace
}  // namespace wf
