// The catalogue and the covers asked for with the validators of the copies on the device: a 304
// keeps the copies, a change on the bucket brings the new ones.

#include <gtest/gtest.h>

#include <chrono>

#include "catalogue/storage_layout.h"
#include "home/ui_icons_menu.h"
#include "home_fixture.h"

namespace wf::test {
namespace {

const std::vector<FixtureReader> READERS = {{"Level 1/Sam Sat", "c1.png"}, {"Level 1/Big Red Hen", "c2.png"}};

class ConditionalRefreshTest : public HomeTest {
  protected:
    void start() {
        build();
        ASSERT_TRUE(runUntil([&] { return gridShown(); }, "the grid"));
    }
    // Gives every file of the bucket a new modification time, as a new upload does.
    void touchBucket() {
        const auto later = std::filesystem::file_time_type::clock::now() + std::chrono::hours(1);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(bucketDir))
            if (entry.is_regular_file())
                std::filesystem::last_write_time(entry.path(), later);
    }
};

TEST_F(ConditionalRefreshTest, ASecondStartGets304sAndKeepsTheCopiesAndAChangeIsFetchedAgain) {
    writeBuiltIn("1", READERS);
    writeBucket("6", READERS);
    startCloud();
    start();
    EXPECT_EQ(requestsMatching("GET /Rivadiv/Manifest.json 200"), 1u);
    EXPECT_EQ(requestsMatching("GET /Rivadiv/Covers.zip 200"), 1u);
    EXPECT_TRUE(std::filesystem::exists(data("Manifest.json.validators")));
    EXPECT_TRUE(std::filesystem::exists(data("Covers.zip.validators")));
    const std::string catalogue = readFile(data("Manifest.json"));
    const std::string cover = readFile(data("Covers/c1.png"));

    start();
    // The grid comes at once; the covers are asked about beside it.
    ASSERT_TRUE(
        runUntil([&] { return requestsMatching("HEAD /Rivadiv/Covers.zip") > 1; }, "the covers check"));
    ASSERT_TRUE(
        runUntil([&] { return log->contains("Covers.zip not modified on server: the covers are current"); },
                 "the covers check's answer"));
    EXPECT_EQ(requestsMatching("GET /Rivadiv/Manifest.json 304"), 1u);
    EXPECT_EQ(requestsMatching("HEAD /Rivadiv/Covers.zip 304"), 1u);
    EXPECT_EQ(requestsMatching("GET /Rivadiv/Covers.zip"), 1u);
    EXPECT_TRUE(log->contains("Manifest.json not modified on server: the cached copy is current"));
    EXPECT_EQ(readFile(data("Manifest.json")), catalogue);
    EXPECT_EQ(readFile(data("Covers/c1.png")), cover);
    EXPECT_EQ(prefs->getString("Covers", "<absent>"), "6");

    // New covers under the same catalogue version: the check finds them changed and fetches them.
    writeBucket("6", READERS);
    touchBucket();
    start();
    ASSERT_TRUE(runUntil([&] { return requestsMatching("GET /Rivadiv/Covers.zip 200") > 1; },
                         "the changed covers fetched"));
    ASSERT_TRUE(runUntil([&] { return isInstalled(data("Covers").string()); }, "the covers unpacked"));
    EXPECT_EQ(requestsMatching("GET /Rivadiv/Manifest.json 200"), 2u);
    EXPECT_EQ(requestsMatching("HEAD /Rivadiv/Covers.zip 200"), 2u);
    EXPECT_EQ(requestsMatching("GET /Rivadiv/Covers.zip 200"), 2u);
    EXPECT_EQ(readFile(data("Covers/c1.png")), cover);
}

TEST_F(ConditionalRefreshTest, ACatalogueThatDidNotComeFromTheBucketIsNeverKeptByA304) {
    writeBuiltIn("1", READERS);
    writeBucket("6", READERS);
    startCloud();
    start();
    ASSERT_TRUE(std::filesystem::exists(data("Manifest.json.validators")));
    // The cached copy breaks; the built-in one replaces it, and the validators of the bucket's
    // copy go with it, so the next start fetches the bucket's catalogue whole.
    writeFile(data("Manifest.json"), "{ truncated");
    cloud->setFaults({[] {
        FaultRule down;
        down.pattern = "/Rivadiv/Manifest.json";
        down.status = 503;
        down.times = 1;
        return down;
    }()});
    start();
    EXPECT_EQ(readFile(data("Manifest.json")), catalogueText("1", READERS));
    EXPECT_FALSE(std::filesystem::exists(data("Manifest.json.validators")));

    start();
    EXPECT_EQ(requestsMatching("GET /Rivadiv/Manifest.json 304"), 0u);
    EXPECT_EQ(readFile(data("Manifest.json")), catalogueText("6", READERS));
}

}  // namespace
}  // namespace wf::test
