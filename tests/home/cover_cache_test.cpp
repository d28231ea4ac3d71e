// The cover cache: hand-over at the start of a frame, eviction of pictures no cell shows, least
// recently shown first, and forgetting a refreshed covers folder.

#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "home/cover_cache.h"
#include "home/ui_icons_menu.h"
#include "home/ui_menu_icon.h"
#include "home_fixture.h"

namespace wf::test {
namespace {

constexpr int SIDE = 16;
constexpr size_t PICTURE = SIDE * SIDE * 4;

class CoverCacheTest : public HomeTest {
  protected:
    void SetUp() override {
        withNetwork = false;
        build();
    }
    std::string cover(const std::string& name, uint8_t red = 200) {
        writeFile(data("Covers/" + name), pngBytes(SIDE, SIDE, red, 10, 20));
        return data("Covers/" + name).string();
    }
    // Asks for `path` and, when it is not kept, hands it over; returns the picture.
    std::shared_ptr<const Texture> shown(CoverCache& cache, const std::string& path) {
        if (auto picture = cache.show(path, nullptr))
            return picture;
        handOver();
        return cache.show(path, nullptr);
    }
    size_t decodes() const { return log->count("Create thumbnail sprite w=637 h=905"); }
    // One frame once the loader is idle: the hand-over of what it finished.
    void handOver() {
        ASSERT_TRUE(loader.waitUntilIdle(std::chrono::seconds(20))) << "covers still decoding";
        frames(1);
    }
    // Its own loader: the screen's cache takes what the fixture's loader finishes.
    ThreadPoolPictureLoader loader{decoder};
};

TEST_F(CoverCacheTest, PicturesAreHandedOverAtAFrameStartInThePremultipliedLayout) {
    CoverCache cache(*engine, loader, 1 << 20);
    const std::string a = cover("a.png");
    EXPECT_EQ(cache.show(a, nullptr), nullptr);
    EXPECT_EQ(cache.show(a, nullptr), nullptr) << "still decoding";
    ASSERT_TRUE(loader.waitUntilIdle(std::chrono::seconds(20)));
    EXPECT_FALSE(cache.isKept(a)) << "nothing is handed over between frames";
    frames(1);
    auto picture = cache.show(a, nullptr);
    ASSERT_TRUE(picture);
    EXPECT_EQ(decodes(), 1u);
    ASSERT_EQ(picture->premultiplied.size(), static_cast<size_t>(SIDE * SIDE));
    EXPECT_TRUE(picture->rgba.empty()) << "one copy of the pixels";
    EXPECT_EQ(picture->premultiplied[0], 0xFFC80A14u);
    EXPECT_EQ(cache.keptBytes(), PICTURE);
}

TEST_F(CoverCacheTest, AboveTheLimitPicturesNoCellShowsGoLeastRecentlyShownFirst) {
    CoverCache cache(*engine, loader, PICTURE * 5 / 2);  // room for two and a half
    const std::string a = cover("a.png"), b = cover("b.png"), c = cover("c.png"), d = cover("d.png"),
                      e = cover("e.png");
    shown(cache, a);
    shown(cache, b);
    shown(cache, a);  // a is now more recently shown than b
    shown(cache, c);
    EXPECT_EQ(cache.keptCount(), 2u) << "c's arrival went over the limit";
    EXPECT_TRUE(cache.isKept(a));
    EXPECT_FALSE(cache.isKept(b)) << "shown longest ago";

    auto onScreen = shown(cache, d);  // a cell holds d
    shown(cache, e);
    EXPECT_TRUE(cache.isKept(d)) << "a picture a cell shows is never dropped";
    EXPECT_TRUE(cache.isKept(e));
    EXPECT_FALSE(cache.isKept(a));
    EXPECT_FALSE(cache.isKept(c));
    EXPECT_LE(cache.keptBytes(), cache.limitBytes());

    const size_t before = decodes();
    EXPECT_TRUE(shown(cache, b)) << "a dropped picture is decoded again when it is shown again";
    EXPECT_EQ(decodes(), before + 1);
}

TEST_F(CoverCacheTest, ARefreshedFolderIsDecodedAgainAndBadFilesAreNotKept) {
    CoverCache cache(*engine, loader, 1 << 20);
    const std::string a = cover("a.png", 200);
    const std::string other = (dataRoot / "Elsewhere/x.png").string();
    writeFile(other, pngBytes(SIDE, SIDE, 1, 2, 3));
    auto old = shown(cache, a);
    shown(cache, other);
    cover("a.png", 50);  // the new archive brings another picture under the same name
    cache.dropUnder(data("Covers").string());
    EXPECT_FALSE(cache.isKept(a));
    EXPECT_TRUE(cache.isKept(other)) << "only the covers folder was refreshed";
    auto fresh = shown(cache, a);
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh->premultiplied[0], old->premultiplied[0]);

    // Dropped while its decode is under way: that result may be the old picture, so it is read again.
    cover("a.png", 90);
    cache.dropUnder(data("Covers").string());
    UIMenuIcon* icon = menu->parts().templateIcon->getComponent<UIMenuIcon>();
    ASSERT_TRUE(icon);
    EXPECT_EQ(cache.show(a, icon), nullptr);
    cover("a.png", 120);
    cache.dropUnder(data("Covers").string());
    EXPECT_EQ(cache.show(a, icon), nullptr);
    handOver();  // the stale result comes and is read again
    handOver();
    auto last = cache.show(a, nullptr);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->premultiplied[0] >> 16 & 0xFF, 120u);

    writeFile(data("Covers/bad.png"), "not a picture");
    EXPECT_EQ(shown(cache, data("Covers/bad.png").string()), nullptr);
    EXPECT_TRUE(log->contains("Cover cannot be decoded: " + data("Covers/bad.png").string()));
}

TEST_F(CoverCacheTest, PicturesAreKeptAtTheDrawnSizeAndDecodedSharperOnceTheWindowGrowsByAQuarter) {
    PictureFit drawn{UIMenuIcon::COVER_WIDTH, UIMenuIcon::COVER_HEIGHT, 40, 40};
    CoverCache cache(*engine, loader, 1 << 20, [&drawn] { return drawn; });
    writeFile(data("Covers/big.png"), pngBytes(100, 100, 200, 10, 20));
    const std::string big = data("Covers/big.png").string(), small = cover("small.png");
    const auto first = shown(cache, big);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width, 40);
    EXPECT_EQ(shown(cache, small)->width, SIDE) << "never scaled up";
    EXPECT_EQ(cache.keptBytes(), 40u * 40 * 4 + PICTURE);

    drawn.fitWidth = drawn.fitHeight = 48;
    frames(1);
    EXPECT_FALSE(cache.takeGrown()) << "a fifth larger is not worth a decode";
    EXPECT_EQ(cache.show(big, nullptr), first);

    drawn.fitWidth = drawn.fitHeight = 80;
    frames(1);
    EXPECT_TRUE(cache.takeGrown());
    EXPECT_FALSE(cache.takeGrown()) << "once per growth";
    EXPECT_EQ(cache.show(big, nullptr), first) << "shown as it is until the sharper one comes";
    EXPECT_EQ(cache.show(small, nullptr)->width, SIDE);
    EXPECT_EQ(decodes(), 3u) << "only the picture that was scaled down is decoded again";
    handOver();
    const auto sharper = cache.show(big, nullptr);
    ASSERT_TRUE(sharper);
    EXPECT_EQ(sharper->width, 80);
    EXPECT_EQ(cache.keptBytes(), 80u * 80 * 4 + PICTURE);
    EXPECT_EQ(decodes(), 3u);
}

}  // namespace
}  // namespace wf::test
