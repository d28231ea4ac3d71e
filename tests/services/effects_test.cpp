/*
 * Steps the timed object effects of BaseUtilsMono by hand and checks what they do to an object on
 * each pass. A test starts an effect on host, then advances time with frames(count, seconds) or
 * engine.tick(seconds), and reads the object's scale, width, position or active flag. stepCount()
 * shows whether an effect is still listed, and the callback counters show whether it ended
 * normally. Steps such as 0.25 and 1/64 are exact in binary, so delays and durations are met
 * exactly and passes can be counted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "fx_fixture.h"

namespace wf::test {
namespace {

using EffectsTest = FxTest;

// Separates two rules for the end of a delay. delayedCall and popInFx go ahead once the remaining
// delay is zero, while the other three wait until it is below zero, which a step of 0 seconds
// never brings about.
TEST_F(EffectsTest, ZeroTimeStepStartsOnlyPopInAndDelayedCall) {
    struct Case {
        const char* name;
        std::function<void(BaseUtilsMono&, GameObject*, bool&)> start;
        bool startsOnZeroStep;
    };
    const std::vector<Case> cases = {
        {"delayedCall",
         [](BaseUtilsMono& m, GameObject*, bool& ran) { m.delayedCall(0, [&ran] { ran = true; }); }, true},
        {"popInFx", [](BaseUtilsMono& m, GameObject* o, bool&) { m.popInFx(o, 0, 1, 1, {}); }, true},
        {"bounceFx", [](BaseUtilsMono& m, GameObject* o, bool&) { m.bounceFx(o, 0, 1, 1, {}); }, false},
        {"blinkInOutFx", [](BaseUtilsMono& m, GameObject* o, bool&) { m.blinkInOutFx(o, 0, 1, {}, 1, {}); },
         false},
        {"easeObjWidthToFx", [](BaseUtilsMono& m, GameObject* o, bool&) { m.easeObjWidthToFx(o, 0, 0, {}); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* obj = makeObject();
        // Starts inactive and 280 wide so that either change gives a started effect away; a
        // running ease to 0 would already show 140.
        obj->setActive(false);
        obj->rect().size = {280, 40};
        bool ran = false;
        c.start(*host, obj, ran);
        frames(1, 0);
        // Each of these, once running, activates its object, resizes it or calls back.
        const bool started = ran || obj->activeSelf() || obj->rect().size.x != 280;
        EXPECT_EQ(started, c.startsOnZeroStep);
        // Clears between rows, since ran ends with this iteration and the delayed call holds a
        // reference to it.
        host->clearAllFx();
    }
}

TEST_F(EffectsTest, DelayedCallFiresWhenTheDelayReachesZeroWhileItsStepIsListed) {
    size_t listedDuringCall = 0;
    int fired = 0;
    host->delayedCall(0.5f, [&] {
        ++fired;
        // Counts from inside the callback: 1 here and 0 after the pass means the step is taken off
        // the list only once its callback has returned.
        listedDuringCall = stepCount();
    });
    frames(1, 0.25);
    EXPECT_EQ(fired, 0);
    frames(1, 0.25);  // 0.5 - 0.25 - 0.25 = 0: no longer above zero
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(listedDuringCall, 1u);
    EXPECT_EQ(stepCount(), 0u);
    frames(2, 0.25);
    EXPECT_EQ(fired, 1);
}

// Each pass halves the distance to the target: 280 becomes 140, then 70, down to 1.09375 on the
// eighth pass. The ninth sets 0 instead of 0.546875, and the callback, which runs just before
// that, still sees 1.09375. These widths are exact floats, so they can be compared for equality.
TEST_F(EffectsTest, EaseWidthHalvesPerPassAndSnapsWithTheCallbackBeforeTheLastWidth) {
    GameObject* obj = makeObject();
    obj->rect().size = {280, 50};
    std::vector<float> widths;
    std::vector<float> widthAtCallback;
    host->easeObjWidthToFx(obj, 0, 0, [&] { widthAtCallback.push_back(obj->rect().size.x); });
    // The halving ignores the frame time.
    const double dts[] = {0.5, 0.001, 0.1, 0.02, 0.3, 0.016, 0.016, 0.2, 0.05, 0.05};
    // The uneven steps would give uneven widths if the easing depended on time.
    for (double dt : dts) {
        engine.tick(dt);
        widths.push_back(obj->rect().size.x);
        EXPECT_EQ(obj->rect().size.y, 50);
    }
    EXPECT_EQ(widths, (std::vector<float>{140, 70, 35, 17.5f, 8.75f, 4.375f, 2.1875f, 1.09375f, 0, 0}));
    EXPECT_EQ(widthAtCallback, (std::vector<float>{1.09375f}));
    EXPECT_EQ(stepCount(), 0u);
}

TEST_F(EffectsTest, EaseToTheCurrentWidthEndsOnTheFirstPassAfterTheDelay) {
    GameObject* obj = makeObject();
    obj->rect().size = {200, 50};
    int done = 0;
    host->easeObjWidthToFx(obj, 200, 0.5f, [&] { ++done; });
    frames(2, 0.25);  // the delay reaches 0, which still waits
    EXPECT_EQ(done, 0);
    // Takes the delay to -0.25. With the width already at its target there is nothing to halve, so
    // this first running pass is also the last.
    frames(1, 0.25);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(obj->rect().size, (Vec2{200, 50}));
}

TEST_F(EffectsTest, BounceSwingsOppositeAxesWithTheExpectedExtremesAndNoFinalSetting) {
    GameObject* obj = makeObject();
    obj->setLocalScale({3, 3, 3});
    obj->setActive(false);
    int done = 0;
    host->bounceFx(obj, 0, 2, 1, [&] { ++done; });
    EXPECT_EQ(obj->localScale(), (Vec3{3, 3, 3}));  // no delay: untouched until the first pass
    const double dt = 1.0 / 64;
    // The starting values lie outside the expected range, so the first pass sets both extremes.
    float maxX = 0, minX = 10, tMax = 0, tMin = 0;
    int passes = 0;
    // The limit of 200 keeps the loop from running forever if the callback never comes.
    while (done == 0 && passes < 200) {
        engine.tick(dt);
        // Taken before passes goes up, because the first pass draws the curve at t = 0.
        const float t = static_cast<float>(passes * dt);
        ++passes;
        const Vec3 s = obj->localScale();
        // What one axis gains the other loses, so x and y add up to twice the target of 2. At the
        // peak x is about 2.306 and y about 1.694.
        EXPECT_NEAR(s.x + s.y, 4, 1e-5);
        EXPECT_EQ(s.z, 1);
        if (s.x > maxX) {
            maxX = s.x;
            tMax = t;
        }
        if (s.x < minX) {
            minX = s.x;
            tMin = t;
        }
    }
    EXPECT_TRUE(obj->activeSelf());
    EXPECT_EQ(passes, 65);  // t = 0 .. 64/64; the pass at t = 1 pushes t past ttl
    EXPECT_NEAR(maxX / 2, 1.153, 0.003);
    // The curve is only sampled every 1/64 s, so the time of an extreme can be known no closer
    // than one pass.
    EXPECT_NEAR(tMax, 0.22, 1.0 / 64);
    EXPECT_NEAR(minX / 2, 0.942, 0.003);
    EXPECT_NEAR(tMin, 0.68, 1.0 / 64);
    EXPECT_EQ(stepCount(), 0u);
    // Ended where the curve left it (a = 0 at t = ttl), nothing reset.
    EXPECT_NEAR(obj->localScale().x, 2, 1e-5);
}

TEST_F(EffectsTest, BounceWithADelayHidesTheObjectAtOnce) {
    GameObject* obj = makeObject();
    host->bounceFx(obj, 0.5f, 1, 0.3f, {});
    EXPECT_EQ(obj->localScale(), (Vec3{0, 0, 0}));
    frames(2, 0.25);
    EXPECT_EQ(obj->localScale(), (Vec3{0, 0, 0}));
    // Two passes bring the delay to exactly 0, which still waits; the third takes it below zero
    // and starts the bounce.
    frames(1, 0.25);
    EXPECT_EQ(obj->localScale(), (Vec3{1, 1, 1}));  // t = 0 of the bounce
}

// Both effects write the scale on every pass, and the one started later has the last word. The
// first peaks near 1.153 and the second stays around 2, so the limits 1.5 and 1.2 tell which of
// them was seen.
TEST_F(EffectsTest, LaterBounceOnTheSameObjectWinsUntilItEnds) {
    GameObject* obj = makeObject();
    host->bounceFx(obj, 0, 1, 1, {});
    host->bounceFx(obj, 0, 2, 0.5f, {});
    const double dt = 1.0 / 64;
    for (int i = 0; i < 33; ++i) {  // the second one runs for t = 0 .. 32/64
        engine.tick(dt);
        EXPECT_GT(obj->localScale().x, 1.5f) << "pass " << i;
    }
    EXPECT_EQ(stepCount(), 1u);
    // Only the first bounce is left to write the scale, so the object drops back to its size.
    engine.tick(dt);
    EXPECT_LT(obj->localScale().x, 1.2f);
}

TEST_F(EffectsTest, PopInStartsAtHalfSizeWobblesAndEndsAtTheTarget) {
    GameObject* obj = makeObject();
    obj->setActive(false);
    int done = 0;
    host->popInFx(obj, 0, 2, 1, [&] { ++done; });
    EXPECT_EQ(obj->localScale(), (Vec3{0, 0, 0}));
    frames(1, 0.25);
    EXPECT_TRUE(obj->activeSelf());
    EXPECT_EQ(obj->localScale(), (Vec3{1, 1, 1}));  // (1 - cos 0 / 2) x 2
    frames(1, 0.25);
    EXPECT_NE(obj->localScale().x, obj->localScale().y);  // the axes wobble at different rates
    frames(2, 0.25);
    EXPECT_EQ(done, 0);
    frames(1, 0.25);  // the pass at t = 1 ends it
    EXPECT_EQ(done, 1);
    // While popping in, z stays at 1; a z of 2 shows that the end sets the full target on all
    // axes.
    EXPECT_EQ(obj->localScale(), (Vec3{2, 2, 2}));
    EXPECT_EQ(stepCount(), 0u);
}

TEST_F(EffectsTest, PopInZeroesTheScaleEvenWhileWaiting) {
    GameObject* obj = makeObject();
    host->popInFx(obj, 0.25f, 1, 1, {});
    EXPECT_EQ(obj->localScale(), (Vec3{0, 0, 0}));
    frames(1, 0.25);  // the delay is exactly used up: pop-in runs
    // Half of the target 1 on x and y, by the formula 1 - cos 0 / 2, while z is 1 whatever the
    // target.
    EXPECT_EQ(obj->localScale(), (Vec3{0.5f, 0.5f, 1}));
}

TEST_F(EffectsTest, PopOutSwellsShrinksAndEndsAtZeroWithoutActivating) {
    GameObject* obj = makeObject();
    obj->setLocalScale({2, 3, 4});
    obj->setActive(false);
    int done = 0;
    host->popOutFx(obj, 0, 0.75f, [&] { ++done; });
    obj->setLocalScale({9, 9, 9});  // the start scale was read by the call
    std::vector<Vec3> seen;
    // With a duration of 0.75 the four passes fall at 0, 1/3, 2/3 and the whole of it, where the
    // size is 1, 2, 1 and 0 times the start scale.
    for (int i = 0; i < 4; ++i) {
        engine.tick(0.25);
        seen.push_back(obj->localScale());
    }
    EXPECT_EQ(seen[0], (Vec3{2, 3, 4}));
    EXPECT_NEAR(seen[1].x, 4, 1e-5);  // twice the size at a third
    EXPECT_NEAR(seen[1].y, 6, 1e-5);
    EXPECT_NEAR(seen[2].x, 2, 1e-5);  // back at two thirds
    EXPECT_EQ(seen[3], (Vec3{0, 0, 0}));
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(obj->activeSelf());
}

TEST_F(EffectsTest, PopOutOfAZeroScaleStaysZeroAndStillEndsAfterItsDuration) {
    GameObject* obj = makeObject();
    obj->setLocalScale({0, 0, 0});
    int done = 0;
    host->popOutFx(obj, 0, 0.5f, [&] { ++done; });
    // These passes are at t = 0 and 0.25. The third, at t = 0.5, ends the effect, so a zero start
    // scale does not cut it short.
    frames(2, 0.25);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(obj->localScale(), (Vec3{0, 0, 0}));
    frames(1, 0.25);
    EXPECT_EQ(done, 1);
}

TEST_F(EffectsTest, BlinkGrowsAndShrinksDriftsAndTurnsAboutMinusZ) {
    GameObject* obj = makeObject();
    obj->setActive(false);
    obj->setLocalPosition({10, 20, 0});
    int done = 0;
    host->blinkInOutFx(obj, 0, 2, {100, -50, 0}, 1, [&] { ++done; });
    std::vector<float> scales, rotations;
    // Stops at the callback, or after 10 passes if it never comes.
    while (done == 0 && scales.size() < 10) {
        engine.tick(0.25);
        scales.push_back(obj->localScale().x);
        rotations.push_back(obj->localRotation());
        EXPECT_EQ(obj->localScale().z, 1);
    }
    ASSERT_EQ(scales.size(), 5u);  // t = 0, .25, .5, .75, 1
    EXPECT_TRUE(obj->activeSelf());
    EXPECT_EQ(scales[0], 0);
    // The scale follows 2 x sin(PI x t) for a duration of 1: about 1.414 at a quarter, 2 at the
    // half and nearly 0 at the end.
    EXPECT_NEAR(scales[1], 2 * std::sin(BaseUtilsMono::PI / 4), 1e-5);
    EXPECT_NEAR(scales[2], 2, 1e-5);
    EXPECT_NEAR(scales[4], 0, 1e-5);  // the small last scale stays
    // The turn grows linearly with t through a random total between -720 and 720 degrees, drawn
    // from the engine's source (seeded 1234, first draw), about -z: clockwise for a positive total.
    Random reference(1234);
    // Repeats the engine's draw with the same seed. It matches only while nothing else draws from
    // the engine's source before the blink does.
    const float rot = reference.range(-720.f, 720.f);
    ASSERT_GT(std::abs(rot), 1) << "a turn too small to show its direction";
    for (size_t k = 0; k < rotations.size(); ++k)
        EXPECT_NEAR(rotations[k], -rot * 0.25f * static_cast<float>(k), 1e-3) << "pass " << k;
    // Five passes of 0.25 s of drift each.
    EXPECT_NEAR(obj->localPosition().x, 10 + 100 * 1.25f, 1e-4);
    // The pass at t = 0 drifts too, which makes 1.25 s in all: x ends at 135 and y at -42.5.
    EXPECT_NEAR(obj->localPosition().y, 20 - 50 * 1.25f, 1e-4);
}

TEST_F(EffectsTest, HaltFreezesTheObjectAndDropsTheCallback) {
    GameObject* obj = makeObject();
    int done = 0;
    HaltFn halt = host->bounceFx(obj, 0, 1, 1, [&] { ++done; });
    frames(8, 1.0 / 64);
    const Vec3 frozen = obj->localScale();
    EXPECT_NE(frozen, (Vec3{1, 1, 1}));
    halt();
    // A bounce of this length needs 65 passes, so 100 more would have shown both movement and the
    // callback had it still been running.
    frames(100, 1.0 / 64);
    EXPECT_EQ(obj->localScale(), frozen);
    EXPECT_EQ(done, 0);
    // Halting a second time must do nothing.
    halt();
    EXPECT_EQ(stepCount(), 0u);
}

TEST_F(EffectsTest, DestroyedTargetEndsItsEffectWithoutTheCallback) {
    GameObject* obj = makeObject();
    int done = 0;
    host->popInFx(obj, 0, 1, 1, [&] { ++done; });
    host->easeObjWidthToFx(obj, 0, 0, [&] { ++done; });
    frames(1, 0.25);
    engine.destroy(obj);
    // The pop-in would end on its fifth pass, so eight more leave room for a callback that should
    // not come.
    frames(8, 0.25);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(stepCount(), 0u);
}

}  // namespace
}  // namespace wf::test
