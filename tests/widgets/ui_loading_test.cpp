/*
 * Drives the loading overlay with chosen time steps and checks its percent text and its ring of
 * blinking dots. show() sets the text, makes the dots on first use and turns the overlay on;
 * engine ticks then light one dot after another, with idx naming the next. Each lighting adds a
 * step function that moves the dot's blink forward. Because the engine's random source is seeded,
 * a second source with the same seed can predict each dot's drift.
 */
#include "widgets/ui_loading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/text.h"
#include "engine/time.h"
#include "scenes/loading_builder.h"

namespace wf {
namespace {

class UILoadingTest : public ::testing::Test {
  protected:
    UILoadingTest() : engine(std::make_shared<ManualClock>(), 99) {
        // The ring is reached through the template's parent, so the tests find it without knowing
        // its name or place in the tree.
        loading = buildLoadingOverlay(engine.root());
        dot = loading->dotTemplate.get();
        ring = dot->parent();
    }
    std::string text() const { return loading->progressTxt->text; }
    // Counts the blinks still running, and gives 0 while the list has not been made.
    size_t steps() const { return loading->stepFns ? loading->stepFns->size() : 0; }
    // The ring place of dot k: radius 150, dot 0 at the right, then clockwise on screen.
    static Vec3 ringPlace(int k) {
        // Dot 3 is a quarter turn: theta is pi/2, which gives (0, -150), the bottom of the ring.
        // The minus sign on y is what makes the order clockwise.
        const float theta = 2 * Effects::PI * static_cast<float>(k) / 12;
        return {150 * std::cos(theta), -150 * std::sin(theta), 0};
    }

    Engine engine;
    UILoading* loading = nullptr;
    GameObject* dot = nullptr;
    GameObject* ring = nullptr;
};

TEST_F(UILoadingTest, PercentRoundsHalvesToEven) {
    // The eighths are exact in binary, so 12.5, 37.5 and 62.5 are true halves and go to the even
    // neighbour: 12, 38 and 62. -0.001 becomes -0.1 and must print 0 without a minus sign. 2.5
    // shows that the value is not capped at 100%.
    const std::vector<std::pair<float, std::string>> cases = {
        {0.125f, "12%"}, {0.375f, "38%"},  {1, "100%"},     {0, "0%"},
        {0.625f, "62%"}, {-0.25f, "-25%"}, {-0.001f, "0%"}, {2.5f, "250%"},
    };
    for (const auto& [progress, expected] : cases)
        EXPECT_EQ(UILoading::percentText(progress), expected) << progress;
}

TEST_F(UILoadingTest, FirstShowMakesTwelveInvisibleDotsBesideTheTemplate) {
    EXPECT_FALSE(loading->dots.has_value());
    EXPECT_FALSE(loading->overlay->activeSelf());
    loading->show(0.125f);
    EXPECT_EQ(text(), "12%");
    EXPECT_TRUE(loading->overlay->activeSelf());
    ASSERT_TRUE(loading->dots.has_value());
    // Twelve and not thirteen, because the template itself serves as dot 0 and only eleven copies
    // are added.
    EXPECT_EQ(ring->childCount(), 12);
    EXPECT_EQ((*loading->dots)[0].get(), dot);
    for (const auto& d : *loading->dots) {
        ASSERT_TRUE(d);
        EXPECT_EQ(d->parent(), ring);
        EXPECT_EQ(d->localScale(), (Vec3{0, 0, 0}));
    }
    loading->show(0.375f);
    loading->show(1);
    EXPECT_EQ(text(), "100%");
    EXPECT_EQ(ring->childCount(), 12);  // made once
}

TEST_F(UILoadingTest, ADotLightsAtOnceThenEveryTenthOfASecondPlusAFrame) {
    loading->show(0);
    // The engine's source (seeded 99) draws each dot's drift angle a, then its blink's turn.
    Random reference(99);
    std::vector<int> litOnFrame;
    for (int frame = 1; frame <= 10; ++frame) {
        // A change of idx is the sign that a dot was lit in this tick, and the old value is the
        // dot in question.
        const int before = loading->idx;
        engine.tick(0.05);
        if (loading->idx != before) {
            litOnFrame.push_back(frame);
            const float a = reference.range(0.f, 2 * Effects::PI);
            // The blink's turn is not checked, but it has to be drawn all the same. Without this
            // call the next dot's angle would be compared with the wrong number.
            reference.range(-720.f, 720.f);
            // Placed on the ring, then moved by one frame of its drift (-30 cos a, 30 sin a) per second.
            const Vec3 off =
                (*loading->dots)[static_cast<size_t>(before)]->localPosition() - ringPlace(before);
            EXPECT_NEAR(off.x, -30 * std::cos(a) * 0.05f, 1e-3f) << "dot " << before;
            EXPECT_NEAR(off.y, 30 * std::sin(a) * 0.05f, 1e-3f) << "dot " << before;
            EXPECT_EQ(off.z, 0);
        }
    }
    // The wait of 0.1 s takes two ticks of 0.05 s, and one more frame passes before the next
    // lighting, so dots light three frames apart.
    EXPECT_EQ(litOnFrame, (std::vector<int>{1, 4, 7, 10}));
    EXPECT_EQ(steps(), 4u);
    EXPECT_GT((*loading->dots)[0]->localScale().x, 0);
}

TEST_F(UILoadingTest, HiddenOverlayStandsStillAndTheRingGoesOnWhereItStopped) {
    loading->show(0.5f);
    engine.tick(0.05);
    engine.tick(0.05);
    engine.tick(0.05);
    engine.tick(0.05);  // dots 0 and 1 lit
    ASSERT_EQ(loading->idx, 2);
    loading->hide();
    EXPECT_FALSE(loading->overlay->activeSelf());
    const Vec3 scale = (*loading->dots)[1]->localScale();
    const Vec3 pos = (*loading->dots)[1]->localPosition();
    // This is one second, enough for several more lightings if the hidden overlay were still
    // running.
    for (int i = 0; i < 20; ++i)
        engine.tick(0.05);
    EXPECT_EQ(loading->idx, 2);
    EXPECT_EQ((*loading->dots)[1]->localScale(), scale);
    EXPECT_EQ((*loading->dots)[1]->localPosition(), pos);

    loading->show(0.5f);
    // Three ticks are one full interval at this step, so exactly one more dot lights.
    for (int i = 0; i < 3; ++i)
        engine.tick(0.05);
    EXPECT_EQ(loading->idx, 3);  // dot 2 came next, not dot 0
    EXPECT_NE((*loading->dots)[1]->localScale(), scale);
}

TEST_F(UILoadingTest, ADotIsLitAgainWhileItsPreviousBlinkStillRuns) {
    loading->show(0);
    // One lap: twelve dots at 0.1 s plus one frame each; the 13th lighting is dot 0 again.
    int lit = 0, guard = 0;
    // The guard ends the loop after 5000 ticks, or 5 s, if the dots stop lighting; the ASSERT
    // below then reports it.
    while (lit < 13 && guard < 5000) {
        const int before = loading->idx;
        engine.tick(0.001);
        ++guard;
        lit += loading->idx != before ? 1 : 0;
    }
    ASSERT_EQ(lit, 13);
    // Thirteen lightings on a ring of twelve wrap around: 13 - 12 = 1, so dot 1 is next.
    EXPECT_EQ(loading->idx, 1);
    // Between the first and the thirteenth lighting lie twelve gaps of 0.1 s plus one frame of
    // 0.001 s: 12 x 0.101 = 1.212.
    EXPECT_NEAR(guard * 0.001, 1.212, 0.015);
    EXPECT_EQ(steps(), 13u);  // dot 0 has two blinks now
}

}  // namespace
}  // namespace wf
