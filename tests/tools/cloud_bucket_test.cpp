/*
 * Checks how bucket files are served over HTTP and which request paths may reach a file at all.
 * The CloudBucketTest cases each run against a server of their own and compare replies with the
 * bytes on disk or with a file the test has just written. They go from plain downloads and refused
 * paths to conditional requests, ranges and a download that breaks off and is resumed.
 * BucketPathTest needs no server: it hands raw paths straight to resolveBucketFile.
 */
#include <gtest/gtest.h>

#include "cloud/bucket_path.h"
#include "cloud_test_support.h"

namespace wf::test {
namespace {

// The app's own archive-name encoding: only blanks, "?" and "!" are escaped; UTF-8 goes raw.
std::string appEncode(const std::string& name) {
    // Works byte by byte, so the parts of a multi-byte UTF-8 character and the slash between
    // folders pass through unchanged. "Level 1/Max’s Kite!" becomes "Level%201/Max’s%20Kite%21".
    std::string out;
    for (char c : name) {
        if (c == ' ') {
            out += "%20";
        } else if (c == '?') {
            out += "%3F";
        } else if (c == '!') {
            out += "%21";
        } else {
            out += c;
        }
    }
    return out;
}

class CloudBucketTest : public CloudTest {
  protected:
    // GoogleTest builds a new fixture for each test and calls this before the body, so faults and
    // files set up by one test do not reach the next.
    void SetUp() override { startCloud(); }
};

TEST_F(CloudBucketTest, ServesFilesAtTheirRemoteLayoutWithHeadSizes) {
    struct Case {
        std::string target;
        std::string file;
    };
    const std::vector<Case> cases = {
        {"/Rivadiv/Manifest.json", "Manifest.json"},
        {"/Rivadiv/Covers.zip", "Covers.zip"},
        {"/Rivadiv/" + appEncode("Level 1/Max’s Kite!") + ".zip", "Level 1/Max’s Kite!.zip"},
        {"/Rivadiv/" + appEncode("Level 2/Is it Fun? Yes!") + ".zip", "Level 2/Is it Fun? Yes!.zip"},
        {"/Rivadiv/" + appEncode("Level 3/Zoë and the Moon") + ".zip", "Level 3/Zoë and the Moon.zip"},
        // The same names fully percent-encoded, as other clients send them.
        {"/Rivadiv/Level%201/Max%E2%80%99s%20Kite%21.zip", "Level 1/Max’s Kite!.zip"},
        {"/Rivadiv/Level%203/Zo%c3%ab%20and%20the%20Moon.zip", "Level 3/Zoë and the Moon.zip"},
        {"/Rivadiv/empty.txt", "empty.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // The names in the table are UTF-8, and u8path converts them to the platform's own path
        // encoding.
        const std::string expected = readFile(bucketDir / std::filesystem::u8path(c.file));
        auto got = get(c.target);
        ASSERT_EQ(got->outcome(), HttpOutcome::Success) << got->error();
        EXPECT_EQ(got->body(), expected);

        auto head = run(HttpRequest::head(url(c.target)));
        ASSERT_EQ(head->outcome(), HttpOutcome::Success) << head->error();
        // HEAD must announce the size that GET would deliver while sending no body. For empty.txt
        // that is a header of "0", not a missing one.
        EXPECT_EQ(head->responseHeader("Content-Length"), std::to_string(expected.size()));
        EXPECT_TRUE(head->body().empty());
    }
    EXPECT_EQ(get("/Rivadiv/Manifest.json")->responseHeader("Content-Type"), "application/json");
}

TEST_F(CloudBucketTest, MissingFilesAndFoldersAreNotFound) {
    // Some of these targets do exist on disk: a folder gets no listing, with or without its
    // closing slash, and "/Manifest.json" fails because it lacks the bucket's prefix.
    for (const std::string& target :
         std::vector<std::string>{"/Rivadiv/Level%201/Nobody.zip", "/Rivadiv/Level%201",
                                  "/Rivadiv/Level%201/", "/Rivadiv/", "/Rivadiv", "/Manifest.json"}) {
        SCOPED_TRACE(target);
        auto got = get(target);
        EXPECT_EQ(got->outcome(), HttpOutcome::HttpError);
        EXPECT_EQ(got->statusCode(), 404);
        EXPECT_TRUE(got->body().empty());
    }
}

TEST_F(CloudBucketTest, TraversalOverHttpIsRefused) {
    // The link sits inside the bucket but points to the folder above it, so
    // "/Rivadiv/outside/secret.txt" leaves the bucket without any "..". Checking the text of the
    // path would not catch it; the link has to be followed.
    std::filesystem::create_directory_symlink(dir.path(), bucketDir / "outside");
    for (const std::string& target :
         std::vector<std::string>{"/Rivadiv/%2E%2E/secret.txt", "/Rivadiv/..%2Fsecret.txt",
                                  "/Rivadiv/Level%201%2F..%2F..%2Fsecret.txt", "/Rivadiv/%2Fetc%2Fpasswd",
                                  "/Rivadiv//etc/passwd", "/Rivadiv/..%5Csecret.txt",
                                  "/Rivadiv/../secret.txt", "/Rivadiv/outside/secret.txt", "/secret.txt"}) {
        SCOPED_TRACE(target);
        auto got = get(target);
        EXPECT_EQ(got->statusCode(), 404);
        // The body is searched too, because a 404 status alone would not show that file contents
        // had been sent along with it.
        EXPECT_EQ(got->body().find("not for the app"), std::string::npos);
    }
}

HttpRequest withHeaders(std::string url, HttpPairs headers) {
    HttpRequest request = HttpRequest::get(std::move(url));
    // This replaces the request's whole header list, so the request holds just the headers the
    // case names.
    request.headers = std::move(headers);
    return request;
}

const std::string READER = "/Rivadiv/Level%201/Max%E2%80%99s%20Kite%21.zip";  // 1000 bytes

// 1000 bytes that differ along the file, so a range from the wrong offset shows.
std::string writeCountingFile(const std::filesystem::path& file) {
    std::string bytes;
    // The pattern restarts every 251 bytes, which matches no power-of-two block size. Byte 500 is
    // 249 and byte 600 is 98, so mixing up the two offsets changes the very first byte.
    for (int i = 0; i < 1000; ++i)
        bytes += static_cast<char>(i % 251);
    writeFile(file, bytes);
    return bytes;
}

TEST_F(CloudBucketTest, ValidatorsAnswerConditionalRequestsWith304) {
    auto plain = get(READER);
    // A missing header becomes an empty string, which the assertions below then reject.
    const std::string etag = plain->responseHeader("ETag").value_or("");
    const std::string modified = plain->responseHeader("Last-Modified").value_or("");
    // A leading quote means a strong tag, as a weak one would begin with W/. If-Range accepts only
    // strong tags.
    ASSERT_TRUE(etag.starts_with('"')) << etag;
    ASSERT_TRUE(modified.ends_with(" GMT")) << modified;
    EXPECT_EQ(plain->responseHeader("Accept-Ranges"), "bytes");

    struct Case {
        HttpPairs headers;
        long status;
    };
    // If-None-Match may hold a list and ignores the W/ mark, so the second case still matches. The
    // 2001 date is older than the file, and "yesterday" is no valid date and is ignored, so both
    // bring the full reply.
    const std::vector<Case> cases = {
        {{{"If-None-Match", etag}}, 304},
        {{{"If-None-Match", "\"other\", W/" + etag}}, 304},
        {{{"If-None-Match", "*"}}, 304},
        {{{"If-None-Match", "\"other\""}}, 200},
        {{{"If-Modified-Since", modified}}, 304},
        {{{"If-Modified-Since", "Mon, 01 Jan 2001 00:00:00 GMT"}}, 200},
        {{{"If-Modified-Since", "yesterday"}}, 200},
        // The tag decides alone when both are sent: a changed file with an old date is still new.
        {{{"If-None-Match", "\"other\""}, {"If-Modified-Since", modified}}, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.headers.back().first + ": " + c.headers.back().second);
        auto got = run(withHeaders(url(READER), c.headers));
        EXPECT_EQ(got->outcome(), HttpOutcome::Success);
        EXPECT_EQ(got->statusCode(), c.status);
        // A 304 tells the client to use its own copy, so it must come without a body, yet it still
        // repeats the tag.
        EXPECT_EQ(got->body().size(), c.status == 304 ? 0u : 1000u);
        EXPECT_EQ(got->responseHeader("ETag"), etag);
    }
    // A changed file gets a new tag, so what a client holds no longer matches.
    std::filesystem::last_write_time(bucketDir / "Level 1/Max’s Kite!.zip",
                                     std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
    // Only the modification time moved, by an hour; the 1000 bytes are the same. The tag therefore
    // has to depend on the time and not on the contents alone.
    EXPECT_EQ(run(withHeaders(url(READER), {{"If-None-Match", etag}}))->statusCode(), 200);
}

TEST_F(CloudBucketTest, RangesAreServedWhileIfRangeStillNamesTheFile) {
    // The file is written after the server has started, so it must be found without a restart.
    const std::string whole = writeCountingFile(bucketDir / "counting.bin");
    const std::string target = "/Rivadiv/counting.bin";
    auto plain = get(target);
    const std::string etag = plain->responseHeader("ETag").value_or("");
    const std::string modified = plain->responseHeader("Last-Modified").value_or("");
    struct Case {
        HttpPairs headers;
        long status;
        std::string body;
        std::string contentRange;
    };
    // Both ends of a range are inclusive, so 0-9 is ten bytes. "-10" means the last ten, from 1000
    // - 10 = 990, and an end of 5000 is cut back to 999. Two ranges in one header are answered
    // with the whole file. A start of 1000 lies just past the last byte, hence 416 with only the
    // size in Content-Range.
    const std::vector<Case> cases = {
        {{{"Range", "bytes=600-"}}, 206, whole.substr(600), "bytes 600-999/1000"},
        {{{"Range", "bytes=0-9"}}, 206, whole.substr(0, 10), "bytes 0-9/1000"},
        {{{"Range", "bytes=-10"}}, 206, whole.substr(990), "bytes 990-999/1000"},
        {{{"Range", "bytes=995-5000"}}, 206, whole.substr(995), "bytes 995-999/1000"},
        {{{"Range", "bytes=999-"}, {"If-Range", etag}}, 206, whole.substr(999), "bytes 999-999/1000"},
        {{{"Range", "bytes=500-"}, {"If-Range", modified}}, 206, whole.substr(500), "bytes 500-999/1000"},
        // What the client holds is not this file any more: all of it comes again.
        {{{"Range", "bytes=500-"}, {"If-Range", "\"other\""}}, 200, whole, ""},
        {{{"Range", "bytes=500-"}, {"If-Range", "Mon, 01 Jan 2001 00:00:00 GMT"}}, 200, whole, ""},
        {{{"Range", "bytes=0-1,5-6"}}, 200, whole, ""},
        {{{"Range", "bytes=1000-"}}, 416, "", "bytes */1000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.headers.front().second + (c.headers.size() > 1 ? " " + c.headers.back().second : ""));
        auto got = run(withHeaders(url(target), c.headers));
        EXPECT_EQ(got->statusCode(), c.status);
        EXPECT_EQ(got->body(), c.body);
        // An empty expected value stands for a reply without a Content-Range header, as with the
        // full 200 replies.
        EXPECT_EQ(got->responseHeader("Content-Range").value_or(""), c.contentRange);
    }
}

TEST_F(CloudBucketTest, ACutFaultCutsARangedReplyToo) {
    // times=1 uses the rule up on the first matching request, so the second request below gets
    // through whole.
    Result<FaultRule> cut = parseFaultRule("*.zip;cut=100;times=1");
    ASSERT_TRUE(cut) << cut.error();
    server->setFaults({*cut});
    const std::string whole = writeCountingFile(bucketDir / "counting.zip");
    // The cut counts from the start of the ranged body, not of the file: bytes 500 to 599 arrive,
    // then the connection fails. The client keeps those 100 bytes and can go on from 500 + 100 =
    // 600.
    auto got = run(withHeaders(url("/Rivadiv/counting.zip"), {{"Range", "bytes=500-"}}));
    EXPECT_EQ(got->outcome(), HttpOutcome::NetworkError);
    EXPECT_EQ(got->body(), whole.substr(500, 100));
    auto rest = run(withHeaders(url("/Rivadiv/counting.zip"), {{"Range", "bytes=600-"}}));
    EXPECT_EQ(rest->statusCode(), 206);
    EXPECT_EQ(rest->body(), whole.substr(600));
}

// The same rules below HTTP, where no client can tidy a path before it arrives.
TEST(BucketPathTest, RefusesEveryWayOutOfTheFolder) {
    TempDir dir;
    // The root lies one level below the temporary folder, so secret.txt really exists just outside
    // it. A refusal then cannot be explained by a missing file.
    const auto root = dir / "bucket";
    writeFile(root / "Level 1/a.zip", "a");
    writeFile(dir / "secret.txt", "s");
    writeFile(root / "Level 1/..hidden", "h");
    // Several of these would name the real a.zip if decoded carelessly. An escaped slash or
    // backslash must not act as a separator, a zero byte must not end the name early, and
    // "/RivadivX" shows that the prefix has to stop at a slash.
    for (const std::string& raw : std::vector<std::string>{
             "/Rivadiv/../secret.txt", "/Rivadiv/./Level%201/a.zip", "/Rivadiv/Level%201/../../secret.txt",
             "/Rivadiv/%2e%2e/secret.txt", "/Rivadiv/Level%201%2Fa.zip", "/Rivadiv/%2F" + dir.path().string(),
             "/Rivadiv//" + dir.path().string() + "/secret.txt", "/Rivadiv/Level%201%5Ca.zip",
             "/Rivadiv/Level%201/a.zip%00.png", "/Rivadiv/Level%201/", "/Rivadiv/", "/Rivadiv",
             "/RivadivX/a.zip", "/Other/Level%201/a.zip"}) {
        SCOPED_TRACE(raw);
        EXPECT_FALSE(resolveBucketFile(root, "/Rivadiv", raw));
    }
    // The plain path must resolve, with %20 decoded to a blank; without this check, a resolver
    // that refused everything would pass the loop above.
    EXPECT_EQ(resolveBucketFile(root, "/Rivadiv", "/Rivadiv/Level%201/a.zip"), root / "Level 1/a.zip");
    // A name that merely starts with two dots is an ordinary file.
    EXPECT_EQ(resolveBucketFile(root, "/Rivadiv", "/Rivadiv/Level%201/..hidden"), root / "Level 1/..hidden");
}

}  // namespace
}  // namespace wf::test
