/*
 * Follows a download through interruption, resumption and revalidation, checking both the reply
 * and the files on disk. A fault rule breaks or slows the first transfer, which leaves its bytes
 * under a temporary name; a second request asks for the rest with a Range header. The target file
 * appears only when a download is complete. The last test uses the server as a proxy instead.
 */
#include <gtest/gtest.h>

#include "cloud_test_support.h"
#include "platform/atomic_file.h"
#include "platform/poll_hooks.h"

namespace wf::test {
namespace {

// The app's HTTP client resuming and revalidating downloads against the stand-in's ranges and
// validators.
class HttpResumeTest : public CloudTest {
  protected:
    void SetUp() override {
        // The period of 251 does not divide the offsets used: byte 40000 has the value 91, not 0,
        // so a rest joined at the wrong place would not compare equal.
        for (int i = 0; i < 100000; ++i)
            whole += static_cast<char>(i % 251);
        writeFile(bucketDir / "Level 1/Long.zip", whole);
        startCloud();
    }

    HttpRequest download(HttpPairs headers = {}) {
        HttpRequest request = HttpRequest::get(url(ARCHIVE));
        request.bodyFile = target.string();
        // The tests that use this helper expect an interrupted body to stay on disk for a later
        // Range request.
        request.resumable = true;
        request.headers = std::move(headers);
        return request;
    }
    // Breaks a first download off after `bytes`, and returns the reply's ETag.
    std::string brokenDownload(std::size_t bytes) {
        // times=1 spends the fault on this download, so the request that resumes it is answered in
        // full.
        server->setFaults(
            {std::move(parseFaultRule("*.zip;cut=" + std::to_string(bytes) + ";times=1")).value()});
        auto broken = run(download());
        EXPECT_EQ(broken->outcome(), HttpOutcome::NetworkError);
        return broken->responseHeader("ETag").value_or("");
    }
    // Throws when the partial file is missing, which also fails the test.
    std::uint64_t kept() const { return std::filesystem::file_size(partial); }

    const std::string ARCHIVE = "/Rivadiv/Level%201/Long.zip";
    std::string whole;
    std::filesystem::path target = dir / "reader/readerArchive.zip";
    // Asks the writer for its temporary name instead of spelling it out. It needs target, so it
    // must be declared after it.
    std::filesystem::path partial = AtomicFileWriter::temporaryNameFor(target);
};

TEST_F(HttpResumeTest, ABrokenDownloadKeepsWhatArrivedAndTheRestIsAppended) {
    const std::string etag = brokenDownload(40000);
    EXPECT_FALSE(std::filesystem::exists(target));
    ASSERT_EQ(kept(), 40000u);
    EXPECT_EQ(readFile(partial), whole.substr(0, 40000));

    // The range starts at the number of bytes kept, and If-Range asks for it only while the ETag
    // still fits. The reply then carries 100000 - 40000 = 60000 bytes, counted without the part
    // already held.
    auto rest = run(download({{"Range", "bytes=40000-"}, {"If-Range", etag}}));
    ASSERT_EQ(rest->outcome(), HttpOutcome::Success) << rest->error();
    EXPECT_EQ(rest->statusCode(), 206);
    EXPECT_EQ(rest->bytesReceived(), 60000u);
    EXPECT_EQ(readFile(target), whole);
    EXPECT_FALSE(std::filesystem::exists(partial));
}

TEST_F(HttpResumeTest, AChangedFileStartsOverAndARangeBeyondItDropsThePartial) {
    const std::string etag = brokenDownload(40000);
    // The content stays the same; the new time alone changes the validator, so the server sends
    // all of it with 200. The 40000 old bytes must go, or the file would end up 140000 long.
    std::filesystem::last_write_time(bucketDir / "Level 1/Long.zip",
                                     std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
    auto fresh = run(download({{"Range", "bytes=40000-"}, {"If-Range", etag}}));
    ASSERT_EQ(fresh->outcome(), HttpOutcome::Success) << fresh->error();
    EXPECT_EQ(fresh->statusCode(), 200);
    EXPECT_EQ(readFile(target), whole);

    // Clears the finished file, so its absence at the end says something about the second round.
    std::filesystem::remove(target);
    brokenDownload(40000);
    // The last byte is number 99999, so this range starts just past the end.
    auto beyond = run(download({{"Range", "bytes=100000-"}}));
    EXPECT_EQ(beyond->statusCode(), 416);
    EXPECT_FALSE(std::filesystem::exists(partial));
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(HttpResumeTest, ARestThatDoesNotMakeTheWholeLengthIsRefused) {
    brokenDownload(40000);
    // Asked from the wrong offset, the rest would overlap what is kept: refused at its start.
    auto wrong = run(download({{"Range", "bytes=30000-"}}));
    EXPECT_EQ(wrong->outcome(), HttpOutcome::NetworkError);
    EXPECT_NE(wrong->error().find("does not start at byte 40000"), std::string::npos) << wrong->error();
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(partial));
}

TEST_F(HttpResumeTest, AnAbortedDownloadAndAServerErrorKeepThePartial) {
    // At 20000 bytes a second the file takes about 5 seconds, so the abort falls in the middle.
    server->setFaults({std::move(parseFaultRule("*.zip;rate=20000")).value()});
    auto slow = client.send(download());
    ASSERT_TRUE(waitFor(
        "some bytes arriving", [&] { return slow->bytesReceived() > 0; },
        [&] {
            pollWithoutFrames(client);
            client.waitForActivity(std::chrono::milliseconds(5));
        }));
    client.abort(*slow);
    // What was received before the abort must all be on disk, since the next range starts from
    // this size.
    EXPECT_EQ(kept(), slow->bytesReceived());

    // The error's own body, "busy", must not be appended to the partial file.
    server->setFaults({std::move(parseFaultRule("*.zip;status=503;body=busy")).value()});
    const std::uint64_t before = kept();
    auto busy = run(download({{"Range", "bytes=" + std::to_string(before) + "-"}}));
    EXPECT_EQ(busy->statusCode(), 503);
    EXPECT_EQ(kept(), before);
    EXPECT_EQ(readFile(partial), whole.substr(0, before));
}

TEST_F(HttpResumeTest, A304LeavesTheFileItRevalidated) {
    // Differs from the server's file, so an overwrite would show.
    writeFile(target, "the copy held");
    // HEAD gets the ETag without fetching the body.
    auto first = run(HttpRequest::head(url(ARCHIVE)));
    HttpRequest again = HttpRequest::get(url(ARCHIVE));
    again.bodyFile = target.string();
    again.headers = {{"If-None-Match", first->responseHeader("ETag").value_or("")}};
    auto revalidated = run(again);
    EXPECT_EQ(revalidated->outcome(), HttpOutcome::Success);
    EXPECT_EQ(revalidated->statusCode(), 304);
    EXPECT_EQ(readFile(target), "the copy held");
    // Nothing else in the folder means that the empty 304 reply left no temporary file behind.
    EXPECT_EQ(namesIn(target.parent_path()), std::vector<std::string>{"readerArchive.zip"});
}

TEST_F(HttpResumeTest, TheProxySettingSendsEveryRequestThroughTheProxy) {
    // The stand-in plays the proxy: it logs the absolute target a client sends to a proxy. The
    // origin's port is closed, so an answer can only come from the proxy.
    CurlHttpClient proxied({.proxy = server->baseUrl()});
    auto got = runRequest(proxied, HttpRequest::get("http://127.0.0.1:1/Rivadiv/Manifest.json"));
    // The server finds nothing under the absolute address it was asked for, so the 404 is itself
    // the sign that the request reached it.
    EXPECT_EQ(got->statusCode(), 404);
    const auto lines = server->requestLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "GET http://127.0.0.1:1/Rivadiv/Manifest.json 404");
}

}  // namespace
}  // namespace wf::test
