// The catalogue and the covers asked for with the validators of the copies on the device: a 304
// keeps the copies, a change on the bucket brings the new ones.

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

#include "catalogue/storage_layout.h"
#include "engine/game_object.h"
#include "home/ui_icons_menu.h"
#include "home/ui_menu_icon.h"
#include "home_fixture.h"
#include "widgets/ui_popup.h"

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
    // New covers of one colour under the same names, uploaded later.
    void uploadCovers(uint8_t r, uint8_t g, uint8_t b) {
        writeZip(bucketDir / "Covers.zip",
                 {{"c1.png", pngBytes(16, 20, r, g, b)}, {"c2.png", pngBytes(16, 20, r, g, b)}});
        touchBucket();
    }
    // The first pixel of the picture cell 0 draws (0xAARRGGBB); 0 for the placeholder or none.
    uint32_t firstCellPixel() const {
        const UIMenuIcon* icon = cell(0);
        const std::shared_ptr<const Texture>& picture = icon ? icon->coverImage->texture : nullptr;
        if (!picture || picture == UIMenuIcon::placeholderCover() || picture->premultiplied.empty())
            return 0;
        return picture->premultiplied[0];
    }
    // The child opens the level again, so every cell asks for its cover anew.
    uint32_t pixelAfterRefill() {
        menu->refillGrid();
        frames(2);
        handOverCovers();
        menu->refillGrid();
        return firstCellPixel();
    }
    void startWithShownCovers() {
        writeBuiltIn("1", READERS);
        writeBucket("6", READERS);
        startCloud();
        start();
        ASSERT_EQ(prefs->getString("Covers", "<absent>"), "6");
    }
    // Every file in the covers folder: nothing of a download may be left beside the covers.
    std::set<std::string> coversOnDisk() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(data("Covers")))
            names.insert(entry.path().filename().string());
        return names;
    }
    bool coversCheckedAgain(size_t starts) {
        return runUntil([&] { return requestsMatching("HEAD /Rivadiv/Covers.zip 200") >= starts; },
                        "the covers check");
    }
};

constexpr uint32_t GREEN = 0xFF00FF00u, RED = 0xFFFF0000u;
const std::set<std::string> COVER_FILES = {"c1.png", "c2.png", "files.txt"};

FaultRule coversDownloadFault(FaultRule rule) {
    rule.pattern = "/Rivadiv/Covers.zip";
    rule.method = "GET";
    return rule;
}

TEST_F(ConditionalRefreshTest, ChangedCoversUnderAShownGridAreReplacedOnlyOnceTheNewArchiveIsWhole) {
    startWithShownCovers();
    ASSERT_EQ(pixelAfterRefill(), GREEN);

    // A slow download: the covers on disk stay whole and drawable while it runs.
    uploadCovers(255, 0, 0);
    cloud->setFaults({coversDownloadFault({.bytesPerSecond = 100})});
    start();
    ASSERT_TRUE(coversCheckedAgain(2));
    ASSERT_TRUE(runUntil([&] { return log->count("Downloading Covers.zip from bucket") == 2; },
                         "the download started"));
    const size_t received = log->count("Webrequest Received bytes");
    frames(5);
    EXPECT_TRUE(isInstalled(data("Covers").string()));
    EXPECT_EQ(pixelAfterRefill(), GREEN);
    EXPECT_EQ(log->count("Webrequest Received bytes"), received) << "still downloading";

    // Once it is here the grid's cells get the new pictures without a refill.
    ASSERT_TRUE(runUntil([&] { return firstCellPixel() == RED; }, "the new covers drawn"));
    EXPECT_TRUE(isInstalled(data("Covers").string()));
    EXPECT_EQ(coversOnDisk(), COVER_FILES);
    EXPECT_EQ(pixelAfterRefill(), RED);
}

TEST_F(ConditionalRefreshTest, AFailedDownloadOfChangedCoversKeepsTheOldOnesAndTriesAgainNextStart) {
    startWithShownCovers();
    const std::string validators = readFile(data("Covers.zip.validators"));
    const struct {
        const char* what;
        FaultRule fault;
    } cases[] = {
        {"an error answer", coversDownloadFault({.status = 503})},
        {"a cut download", coversDownloadFault({.cutAfter = 100})},
        {"not an archive", coversDownloadFault({.status = 200, .body = "not a zip"})},
    };
    size_t starts = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        uploadCovers(255, 0, 0);
        cloud->setFaults({c.fault});
        start();
        ASSERT_TRUE(coversCheckedAgain(++starts));
        ASSERT_TRUE(
            runUntil([&] { return log->contains("Covers.zip not updated; the covers on disk are kept"); },
                     "the failed download"));
        log->clear();
        EXPECT_TRUE(isInstalled(data("Covers").string()));
        EXPECT_EQ(coversOnDisk(), COVER_FILES);
        EXPECT_EQ(readFile(data("Covers.zip.validators")), validators) << "asked about again next start";
        EXPECT_EQ(pixelAfterRefill(), GREEN);
        EXPECT_FALSE(popup->m_overlay->activeSelf());
    }
    cloud->setFaults({});
    start();
    ASSERT_TRUE(runUntil([&] { return firstCellPixel() == RED; }, "the new covers drawn"));
}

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
