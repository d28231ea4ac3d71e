/*
 * Checks the engine's time values, the budget for work spread over frames, and the seeded random
 * ranges. Manual clocks stand still until a test moves them, so results do not depend on the
 * machine's speed. Frame time comes from the seconds passed to tick, real time from the engine's
 * first clock, and budgets from an optional third argument that falls back to the first clock.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/engine.h"
#include "engine/random.h"
#include "engine/time.h"

namespace wf {
namespace {

TEST(Time, FrameTimeAndRealTimeAdvanceIndependently) {
    // Starting at 50 rather than 0 shows that real time is measured from the engine's creation.
    auto clock = std::make_shared<ManualClock>(50);
    Engine engine(clock, 1);
    Time& t = engine.time();
    engine.tick(0.5);
    EXPECT_DOUBLE_EQ(t.time(), 0.5);
    EXPECT_DOUBLE_EQ(t.realtimeSinceStartup(), 0) << "a tick moves frame time only";

    clock->advance(3);
    EXPECT_DOUBLE_EQ(t.realtimeSinceStartup(), 3) << "real time is read live, not per frame";
    EXPECT_DOUBLE_EQ(t.time(), 0.5);

    t.setTimeScale(0.5f);
    // At half scale this adds 0.1 to the scaled time (0.5 to 0.6) and 0.2 to the unscaled time
    // (0.5 to 0.7).
    engine.tick(0.2);
    EXPECT_FLOAT_EQ(t.deltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(t.unscaledDeltaTime(), 0.2f);
    EXPECT_DOUBLE_EQ(t.time(), 0.6);
    EXPECT_DOUBLE_EQ(t.unscaledTime(), 0.7);
    EXPECT_EQ(t.frameCount(), 2);

    // An absolute reading, unlike advance: 51 less the starting 50 gives 1.
    clock->set(51);
    EXPECT_DOUBLE_EQ(t.realtimeSinceStartup(), 1);
}

TEST(Time, BatchesOfSpreadWorkRunOnTheBudgetClock) {
    auto frames = std::make_shared<ManualClock>();
    auto budget = std::make_shared<ManualClock>(7);
    Engine engine(frames, 1, budget);
    const FrameBudget batch(engine.time(), 0.01);
    EXPECT_FALSE(batch.spent());
    frames->advance(5);
    EXPECT_FALSE(batch.spent()) << "real time of the frames does not spend a batch";
    budget->advance(0.009);
    EXPECT_FALSE(batch.spent());
    budget->advance(0.001);
    EXPECT_TRUE(batch.spent());
    EXPECT_DOUBLE_EQ(engine.time().realtimeSinceStartup(), 5) << "the budget clock is not real time";

    Engine oneClock(frames, 1);
    const FrameBudget shared(oneClock.time(), 0.5);
    // This lands exactly on the limit, which already counts as spent.
    frames->advance(0.5);
    EXPECT_TRUE(shared.spent()) << "without a budget clock, batches run on the real-time clock";
}

// A batch leaves the frame room for its drawing: what the display's interval leaves after the last
// draw and the rest of the frame, never more than asked, never so little that work stops.
TEST(Time, BatchesShrinkToLeaveRoomForTheDrawing) {
    constexpr double MARGIN = Time::FRAME_MARGIN_SECONDS;
    const struct {
        double interval, draw, expected;
    } cases[] = {
        {1.0 / 60, 0, 0.01},                           // nothing drawn: as asked
        {1.0 / 60, 0.004, 1.0 / 60 - 0.004 - MARGIN},  // a grid drawn in 4 ms
        {1.0 / 60, 0.014, Time::MIN_BATCH_SECONDS},    // a drawing that fills the frame
        {1.0 / 30, 0.01, 0.01},                        // a slower display leaves more room
        {1.0 / 120, 0, 1.0 / 120 - MARGIN},            // a faster one less
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "interval " << c.interval << " draw " << c.draw);
        auto clock = std::make_shared<ManualClock>();
        Engine engine(clock, 1);
        engine.time().setFrameTimings(c.interval, c.draw);
        const FrameBudget batch(engine.time(), 0.01);
        // Brackets the expected length by a microsecond on each side, which leaves room for
        // rounding.
        clock->advance(c.expected - 1e-6);
        EXPECT_FALSE(batch.spent());
        clock->advance(2e-6);
        EXPECT_TRUE(batch.spent());
    }
}

// The generators are drawn from in turn, so state shared between them would break the match.
TEST(Random, SameSeedSameSequence) {
    Random a(42), b(42);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(a.range(0, 1000), b.range(0, 1000));
}

TEST(Random, IntRangeExcludesHiAndFloatRangeIncludesBothEnds) {
    Random r(7);
    std::set<int> ints;
    for (int i = 0; i < 2000; ++i)
        ints.insert(r.range(3, 6));
    EXPECT_EQ(ints, (std::set<int>{3, 4, 5}));
    EXPECT_EQ(r.range(5, 5), 5);
    // Reversed bounds give the low argument back, as equal ones do.
    EXPECT_EQ(r.range(5, 2), 5);

    for (int i = 0; i < 2000; ++i) {
        // Float arguments select the float overload.
        const float f = r.range(-1.f, 1.f);
        ASSERT_GE(f, -1.f);
        ASSERT_LE(f, 1.f);
    }
    EXPECT_EQ(r.range(2.5f, 2.5f), 2.5f);
}

}  // namespace
}  // namespace wf
