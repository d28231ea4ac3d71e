#include <gtest/gtest.h>

#include "cloud/bucket_path.h"
#include "cloud_test_support.h"

namespace wf::test {
namespace {

// The app's own archive-name encoding: only blanks, "?" and "!" are escaped; UTF-8 goes raw.
std::string appEncode(const std::string& name) {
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
        const std::string expected = readFile(bucketDir / std::filesystem::u8path(c.file));
        auto got = get(c.target);
        ASSERT_EQ(got->outcome(), HttpOutcome::Success) << got->error();
        EXPECT_EQ(got->body(), expected);

        auto head = run(HttpRequest::head(url(c.target)));
        ASSERT_EQ(head->outcome(), HttpOutcome::Success) << head->error();
        EXPECT_EQ(head->responseHeader("Content-Length"), std::to_string(expected.size()));
        EXPECT_TRUE(head->body().empty());
    }
    EXPECT_EQ(get("/Rivadiv/Manifest.json")->responseHeader("Content-Type"), "application/json");
}

TEST_F(CloudBucketTest, MissingFilesAndFoldersAreNotFound) {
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
    std::filesystem::create_directory_symlink(dir.path(), bucketDir / "outside");
    for (const std::string& target :
         std::vector<std::string>{"/Rivadiv/%2E%2E/secret.txt", "/Rivadiv/..%2Fsecret.txt",
                                  "/Rivadiv/Level%201%2F..%2F..%2Fsecret.txt", "/Rivadiv/%2Fetc%2Fpasswd",
                                  "/Rivadiv//etc/passwd", "/Rivadiv/..%5Csecret.txt",
                                  "/Rivadiv/../secret.txt", "/Rivadiv/outside/secret.txt", "/secret.txt"}) {
        SCOPED_TRACE(target);
        auto got = get(target);
        EXPECT_EQ(got->statusCode(), 404);
        EXPECT_EQ(got->body().find("not for the app"), std::string::npos);
    }
}

// The same rules below HTTP, where no client can tidy a path before it arrives.
TEST(BucketPathTest, RefusesEveryWayOutOfTheFolder) {
    TempDir dir;
    const auto root = dir / "bucket";
    writeFile(root / "Level 1/a.zip", "a");
    writeFile(dir / "secret.txt", "s");
    writeFile(root / "Level 1/..hidden", "h");
    for (const std::string& raw : std::vector<std::string>{
             "/Rivadiv/../secret.txt", "/Rivadiv/./Level%201/a.zip", "/Rivadiv/Level%201/../../secret.txt",
             "/Rivadiv/%2e%2e/secret.txt", "/Rivadiv/Level%201%2Fa.zip", "/Rivadiv/%2F" + dir.path().string(),
             "/Rivadiv//" + dir.path().string() + "/secret.txt", "/Rivadiv/Level%201%5Ca.zip",
             "/Rivadiv/Level%201/a.zip%00.png", "/Rivadiv/Level%201/", "/Rivadiv/", "/Rivadiv",
             "/RivadivX/a.zip", "/Other/Level%201/a.zip"}) {
        SCOPED_TRACE(raw);
        EXPECT_FALSE(resolveBucketFile(root, "/Rivadiv", raw));
    }
    EXPECT_EQ(resolveBucketFile(root, "/Rivadiv", "/Rivadiv/Level%201/a.zip"), root / "Level 1/a.zip");
    // A name that merely starts with two dots is an ordinary file.
    EXPECT_EQ(resolveBucketFile(root, "/Rivadiv", "/Rivadiv/Level%201/..hidden"), root / "Level 1/..hidden");
}

}  // namespace
}  // namespace wf::test
