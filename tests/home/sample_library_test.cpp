// The home screen over the sample library that the build makes from content/: first start and a
// later start against the cloud stand-in serving the sample bucket.

#include <gtest/gtest.h>

#include "catalogue/readers_manifest.h"
#include "engine/game_object.h"
#include "home/ui_icons_menu.h"
#include "home/ui_menu_icon.h"
#include "home_fixture.h"

namespace wf::test {
namespace {

const std::filesystem::path SAMPLE = std::filesystem::path(WF_BINARY_DIR) / "sample";

// Points the home fixture at the built sample instead of at hand-written catalogues, so the
// expectations must come from the served files and the tree, not from fixed names.
class SampleLibraryTest : public HomeTest {
  protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so an unbuilt sample shows up as
        // this message.
        ASSERT_TRUE(std::filesystem::exists(SAMPLE / "assets/Manifest.json"))
            << "build the sample_bucket target";
        assetsRoot = SAMPLE / "assets";
        bucketDir = SAMPLE / "bucket/Rivadiv";
        startCloud();
    }
    void buildOnSample() {
        build([&](AppConfig&, AppServices& s) { s.assetsRoot = assetsRoot.string(); });
    }
};

TEST_F(SampleLibraryTest, FirstAndLaterStartShowTheFirstLevelWithItsCovers) {
    const auto served = ReadersManifest::fromJsonText(readFile(bucketDir / "Manifest.json"));
    ASSERT_TRUE(served) << served.error();

    buildOnSample();
    ASSERT_TRUE(runUntil([&] { return gridShown(); }, "the grid on first start"));
    // The stored covers set must equal the served catalogue's version; a catalogue without a
    // version compares as empty text.
    EXPECT_EQ(prefs->getString("Covers", ""), served->version.value_or(""));
    EXPECT_EQ(readFile(data("Manifest.json")), readFile(bucketDir / "Manifest.json"));
    // Borrowed from the menu's tree, so it is used only before the engine is reset below.
    const DataTree* first = menu->catalogueTree()->subItems.front().get();
    EXPECT_EQ(menu->shownLevel(), first);
    frames(60);
    handOverCovers();
    for (size_t i = 0; i < first->subItems.size(); ++i) {
        UIMenuIcon* icon = cell(static_cast<int>(i));
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->currentStatus, UIMenuIcon::STATUS_CANDOWNLOAD);
        // Anything but the placeholder means that a picture of its own reached this cell.
        EXPECT_NE(icon->coverImage->texture, UIMenuIcon::placeholderCover()) << first->subItems[i]->name;
        EXPECT_EQ(icon->gameObject()->child(0)->localScale().x, 1.f);
    }
    EXPECT_FALSE(log->contains("Image file not found!")) << log->text();
    EXPECT_TRUE(menu->leftMenuShown());

    // A later start only asks for the bucket and the catalogue.
    const size_t before = cloud->requestLines().size();
    engine.reset();
    // Without this, the check for the covers download at the end would also search the first
    // start's lines.
    log->clear();
    buildOnSample();
    ASSERT_TRUE(runUntil([&] { return gridShown(); }, "the grid on the later start"));
    EXPECT_EQ(cloud->requestLines().size(), before + 2);
    EXPECT_FALSE(log->contains("Downloading Covers.zip from bucket"));
}

}  // namespace
}  // namespace wf::test
