// A screen changed away from mid-download takes its download with it: the transfer is aborted
// and nothing more arrives on disk.

#include <chrono>
#include <filesystem>
#include <map>

#include "download_fixture.h"

namespace wf::test {
namespace {

class DownloadWithItsScreenTest : public DownloadTest {
  protected:
    // Sun's archive (about 60 kB) takes about thirty seconds at this pace.
    std::vector<FaultRule> faults() const override {
        return {slowDownload("/Rivadiv/Level 1/Sun.zip", 2000)};
    }
};

TEST_F(DownloadWithItsScreenTest, ASceneChangedMidDownloadWritesNothingAfterwards) {
    tap(1);
    ASSERT_TRUE(waitForPopup("the download question"));
    pressOk();
    ASSERT_TRUE(
        runUntil([&] { return cellShowsProgress(1) && http->activeCount() > 0; }, "the archive under way"));

    engine->changeScene([](Engine& e) { e.createObject("elsewhere"); });
    frames(1);
    menu = nullptr;
    popup = nullptr;
    EXPECT_EQ(http->activeCount(), 0u) << "the archive's transfer should end with its screen";
    const auto before = filesWithSizes(dataRoot);
    log->clear();

    // A second of real time, in which the throttled transfer would have written about 2 kB more.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < until) {
        http->waitForActivity(std::chrono::milliseconds(50));
        frames(1);
    }
    EXPECT_EQ(filesWithSizes(dataRoot), before);
    EXPECT_FALSE(log->contains("Webrequest")) << log->text();
    EXPECT_FALSE(log->contains("Installed")) << log->text();
}

}  // namespace
}  // namespace wf::test
