/*
 * Runs star bursts tick by tick and measures the particles from outside, by their positions,
 * active flags and lifetime. A burst waits for its delay, copies an inactive template under the
 * same parent, and moves the copies from the next tick on. The tests therefore tick once to get
 * the copies and once more before measuring a single step of drift.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fx_fixture.h"

namespace wf::test {
namespace {

class StarBurstTest : public FxTest {
  protected:
    StarBurstTest() {
        parent = makeObject("parent");
        tmpl = parent->createChild("star");
        tmpl->setLocalPosition({40, -30, 0});
        tmpl->setLocalScale({0.7f, 0.7f, 1});
        tmpl->setActive(false);
    }
    // Every child except the template, in child order; the angle checks rely on that order
    // matching the order of the directions.
    std::vector<GameObject*> particles() const {
        std::vector<GameObject*> out;
        for (int i = 0; i < parent->childCount(); ++i) {
            if (parent->child(i) != tmpl)
                out.push_back(parent->child(i));
        }
        return out;
    }

    GameObject* parent = nullptr;
    GameObject* tmpl = nullptr;
};

TEST_F(StarBurstTest, ThreeParticlesFanOutAtTheirOwnSpeedsAndAreDestroyedAfterTheirBlink) {
    host->starBurstFx(tmpl, 3, 0.1f, 1, 0.4f);
    const double dt = 0.05;
    engine.tick(dt);
    EXPECT_TRUE(particles().empty());
    engine.tick(dt);  // 0.1 s: the burst copies the template, still inactive until their blinks run
    std::vector<GameObject*> parts = particles();
    ASSERT_EQ(parts.size(), 3u);
    for (GameObject* p : parts)
        EXPECT_FALSE(p->activeSelf());

    engine.tick(dt);
    const float expectedAngles[] = {0, 120, 240};
    for (size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(parts[i]->activeSelf());
        EXPECT_EQ(parts[i]->parent(), parent);
        const Vec3 moved = parts[i]->localPosition() - Vec3{40, -30, 0};
        float angle = std::atan2(moved.y, moved.x) * 180 / BaseUtilsMono::PI;
        // atan2 gives -120 degrees for the third particle, which becomes 240. The small tolerance
        // keeps a rounding error just below 0 from turning into nearly 360.
        if (angle < -1e-3f)
            angle += 360;
        EXPECT_NEAR(angle, expectedAngles[i], 1e-3);
        const float speed = moved.length() / static_cast<float>(dt);
        EXPECT_GE(speed, 120 - 1e-3);
        EXPECT_LE(speed, 320 + 1e-3);
    }
    // The template is only copied.
    EXPECT_FALSE(tmpl->activeSelf());
    EXPECT_EQ(tmpl->localPosition(), (Vec3{40, -30, 0}));
    EXPECT_EQ(tmpl->localScale(), (Vec3{0.7f, 0.7f, 1}));

    // Ref reads as empty once its object is destroyed, which a raw pointer could not show.
    std::vector<Ref<GameObject>> refs(parts.begin(), parts.end());
    // With the tick above this makes 17 steps of 0.05 s; the 6 further on bring it to 1.15 s, so
    // the blinks must end in between.
    frames(16, dt);  // 0.85 s into the blinks
    for (const auto& r : refs)
        EXPECT_TRUE(r);
    frames(6, dt);
    for (const auto& r : refs)
        EXPECT_FALSE(r);
    EXPECT_EQ(stepCount(), 0u);
    EXPECT_EQ(parent->childCount(), 1);
}

TEST_F(StarBurstTest, SpeedsSpanTheScaledRange) {
    float lo = 1e9f, hi = 0;
    for (int burst = 0; burst < 40; ++burst) {
        host->starBurstFx(tmpl, 4, 0, 1, 0.4f);
        engine.tick(0.05);  // copies made
        const std::vector<GameObject*> parts = particles();
        engine.tick(0.05);  // first blink pass: one step of drift
        for (GameObject* p : parts) {
            const float speed = (p->localPosition() - Vec3{40, -30, 0}).length() / 0.05f;
            lo = std::min(lo, speed);
            hi = std::max(hi, speed);
        }
        // Clearing drops the steps that would have ended these particles, so they are destroyed by
        // hand; otherwise the next burst's particles() would return them too.
        host->clearAllFx();
        for (GameObject* p : parts)
            engine.destroy(p);
    }
    EXPECT_GE(lo, 120 - 1e-3);
    EXPECT_LE(hi, 320 + 1e-3);
    EXPECT_LT(lo, 150);  // drawn over the whole range, not a fixed speed
    EXPECT_GT(hi, 290);
}

TEST_F(StarBurstTest, HaltBeforeItFiresMakesNothingAndHaltAfterRemovesTheParticles) {
    HaltFn early = host->starBurstFx(tmpl, 3, 0.1f, 1, 0.4f);
    early();
    // These 0.25 s run well past the 0.1 s delay, so a burst that was still pending would have
    // fired.
    frames(5, 0.05);
    EXPECT_TRUE(particles().empty());
    EXPECT_EQ(stepCount(), 0u);

    HaltFn late = host->starBurstFx(tmpl, 3, 0, 1, 0.4f);
    frames(3, 0.05);
    ASSERT_EQ(particles().size(), 3u);
    late();
    // No tick comes between the halt and this check: the halt itself removes the particles.
    EXPECT_TRUE(particles().empty());
    EXPECT_EQ(stepCount(), 0u);
    late();
}

}  // namespace
}  // namespace wf::test
