/*
 * Plays the splash screen frame by frame on a manual clock and checks when each stage happens.
 * build() makes a new engine and splash, frame() moves the clock, the engine and the test's own
 * time by one sixtieth of a second, and runTimeline() notes the first frame on which each stage
 * can be seen. A recording sound player also captures the state of the splash in the middle of a
 * frame, at the moment the jingle starts. The jingle is present or absent through a file in a
 * temporary folder.
 */
#include "../platform/temp_dir.h"
#include "widgets/ri_radediz_arer_avarad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "catalogue/app_config.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/text.h"
#include "engine/time.h"
#include "platform/app_facts.h"
#include "scenes/home_scene_parts.h"
#include "scenes/splash_builder.h"
#include "services/app_services.h"

namespace wf {
namespace {

// The fixed version text makes the splash's version line predictable: 2.1.0 must appear as "ver.
// 2.1.0".
class VersionFacts final : public AppFacts {
  public:
    std::string identifier() const override { return "org.wrenfold.readers"; }
    std::string productName() const override { return "Wrenfold"; }
    std::string versionText() const override { return "2.1.0"; }
    AppPlatform platform() const override { return AppPlatform::LinuxPlayer; }
    ScreenSize screenSize() const override { return {1920, 1080}; }
    int sleepTimeout() const override { return 30; }
    void setSleepTimeout(int) override {}
    void openUrl(const std::string&) override {}
    std::string escapeUrl(const std::string& text) const override { return text; }
};

// What the splash looked like at each play.
struct PlayRecord {
    std::string clip;
    // This is the test's time before the current frame is added, since the sound plays inside the
    // tick and now grows after it. A play in the very first frame is recorded at 0.
    double frameTime;
    float logoScale;
    int starCopies;
};

// The frame time at which each stage first showed, and the end.
struct Timeline {
    // A stage that was not seen stays empty, so it cannot be mistaken for one that happened at
    // time 0.
    std::optional<double> logoShown, starsOut, swelling, inactive;
    float largest = 0;  // the logo's largest scale from 3 s on
};

class SplashTest : public ::testing::Test {
  protected:
    SplashTest() {
        services.appFacts = facts;
        services.pictureFolders = {folder.string()};
    }
    // The engine is ended first, while the services, the player and the clock its objects were
    // given still exist.
    ~SplashTest() override { engine.reset(); }

    void build(bool withJingle) {
        // One test may build twice in the same folder. Without the removal, the silent round would
        // find the jingle of the round before.
        std::filesystem::remove(folder / "jingle.wav");
        if (withJingle)
            std::ofstream(folder / "jingle.wav") << "RIFF";
        engine = std::make_unique<Engine>(clock, 5);
        const HomePictures pictures(noDecoder, {});
        // The player writes into its owner's records, so the owner is set before the splash is
        // built and could play anything.
        player.owner = this;
        services.sound = player;
        splash = buildSplash(engine->root(), services, pictures);
    }
    GameObject* splashObj() const { return splash->gameObject(); }
    GameObject* logo() const { return splash->m_logo.get(); }
    int starCopies() const {
        int n = 0;
        // Only direct children named star are counted, and the hidden template is left out because
        // it has the same name. Each comparison adds 0 or 1.
        for (int i = 0; i < splashObj()->childCount(); ++i)
            n += splashObj()->child(i)->name() == "star" && splashObj()->child(i) != splash->m_star.get();
        return n;
    }
    void frame() {
        clock->advance(DT);
        engine->tick(DT);
        // Added after the tick, so runTimeline(), which reads now after frame(), sees the end of
        // the frame: 1/60 s after the first one.
        now += DT;
    }
    // Frames until the splash deactivates (at most 6 s), noting when each stage began.
    Timeline runTimeline() {
        Timeline line;
        for (int i = 0; i < 6 * 60 && !line.inactive; ++i) {
            frame();
            const float scale = logo()->localScale().x;
            if (!line.logoShown && scale > 0)
                line.logoShown = now;
            if (!line.starsOut && starCopies() > 0)
                line.starsOut = now;
            // The pop-in's wobble has died down to well under 0.1 by 3 s; the pop-out swells to 3.
            if (now > 3.0) {
                // The limit of 1.6 lies above the remaining wobble and well below the peak of 3,
                // so the noted time is the early part of the final growth.
                if (!line.swelling && scale > 1.6f)
                    line.swelling = now;
                line.largest = std::max(line.largest, scale);
            }
            // Checked last, so the frame on which the splash switches itself off still counts for
            // the stages above. The loop then ends.
            if (!splashObj()->activeSelf())
                line.inactive = now;
        }
        return line;
    }

    struct Player final : SoundPlayer {
        SplashTest* owner = nullptr;
        void playOneShot(const SoundClip& clip, float) override {
            // The logo's scale and the star count are read during the call, not after the frame.
            // Read later, they would already include what the same frame did after the sound.
            owner->plays.push_back(
                {clip.name, owner->now, owner->logo()->localScale().x, owner->starCopies()});
        }
    };

    static constexpr double DT = 1.0 / 60;
    test::TempDir temp;
    const std::filesystem::path folder = temp.path();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    AppConfig config;
    AppServices services{config};
    VersionFacts facts;
    Player player;
    NoImageDecoder noDecoder;
    std::vector<PlayRecord> plays;
    double now = 0;
    std::unique_ptr<Engine> engine;
    RIRadedizArerAvarad* splash = nullptr;
};

TEST_F(SplashTest, StagesRunOnTimeAndTheSplashDeactivatesItselfAfterAboutFourSeconds) {
    for (bool withJingle : {true, false}) {
        SCOPED_TRACE(withJingle ? "with the jingle" : "silent");
        plays.clear();
        // The plays and the time are reset by hand, because build() renews only the engine and the
        // splash.
        now = 0;
        build(withJingle);
        // At once: the version line, the logo at zero, the star template hidden.
        EXPECT_EQ(splash->m_verText->text, "ver. 2.1.0");
        EXPECT_EQ(logo()->localScale().x, 0);
        EXPECT_FALSE(splash->m_star->activeSelf());

        const Timeline line = runTimeline();
        // One and a half frames, or 0.025 s. Later stages get more room because each hand-over can
        // cost part of a frame: 0.05 s for the swelling and 0.075 s for the end.
        const double tolerance = 1.5 * DT;
        // This must stop the test if a stage is missing, since the lines below read the optional
        // values directly.
        ASSERT_TRUE(line.logoShown && line.starsOut && line.swelling && line.inactive);
        EXPECT_NEAR(*line.logoShown, 1.0, tolerance);
        EXPECT_NEAR(*line.starsOut, 1.0, tolerance);
        EXPECT_NEAR(*line.swelling, 3.5, 2 * tolerance);
        EXPECT_NEAR(line.largest, 3.0f, 0.05f);
        EXPECT_EQ(logo()->localScale().x, 0);
        EXPECT_NEAR(*line.inactive, 4.0, 3 * tolerance);
        EXPECT_FALSE(splash->m_star->activeSelf());

        if (withJingle) {
            ASSERT_EQ(plays.size(), 1u);
            EXPECT_EQ(plays[0].clip, "jingle");
            EXPECT_NEAR(plays[0].frameTime, 1.0, tolerance);
            // The jingle starts first in its pass: the logo and the stars have not moved yet.
            EXPECT_EQ(plays[0].logoScale, 0);
            EXPECT_EQ(plays[0].starCopies, 0);
        } else {
            EXPECT_TRUE(plays.empty());
        }
    }
}

TEST_F(SplashTest, TheBurstSendsTwentyStarsThatAreGoneByTheEnd) {
    build(false);
    int most = 0;
    // Five seconds, one more than the sequence lasts, so the last count is taken after the end.
    for (int i = 0; i < 5 * 60; ++i) {
        frame();
        most = std::max(most, starCopies());
    }
    // The highest count in a single frame equals the full number, so the copies must all exist
    // together at some point.
    EXPECT_EQ(most, RIRadedizArerAvarad::STAR_COUNT);
    EXPECT_EQ(starCopies(), 0);
}

TEST_F(SplashTest, ActivatingTheSplashAgainRunsTheWholeSequenceAgain) {
    build(true);
    for (int i = 0; i < 5 * 60 && splashObj()->activeSelf(); ++i)
        frame();
    // The second run means something only if the first has really ended; setActive(true) on an
    // active splash would prove nothing.
    ASSERT_FALSE(splashObj()->activeSelf());
    ASSERT_EQ(plays.size(), 1u);

    // The test's time is not reset here, so the second run is measured from this point.
    const double restart = now;
    splashObj()->setActive(true);
    // No frame has run since the activation, so the logo must still be at zero and wait for its
    // turn one second in.
    EXPECT_EQ(logo()->localScale().x, 0);
    for (int i = 0; i < 5 * 60 && splashObj()->activeSelf(); ++i)
        frame();
    EXPECT_FALSE(splashObj()->activeSelf());
    // The records were kept from the first run, so the restart adds a second play, at index 1.
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_NEAR(plays[1].frameTime - restart, 1.0, 1.5 * DT);
    EXPECT_NEAR(now - restart, 4.0, 3 * 1.5 * DT);
}

}  // namespace
}  // namespace wf
