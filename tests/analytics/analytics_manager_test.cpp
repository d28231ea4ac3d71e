// AnalyticsManager: starting the event service with its screen, and events from flat pair lists.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "analytics/analytics_manager.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"

namespace wf {
namespace {

// The event service answers its dependency check when the test says so, as a phone's does later.
class RecordingEvents final : public AnalyticsEvents {
  public:
    std::function<void(DependencyStatus)> pending;
    std::shared_ptr<AnalyticsApp> app = std::make_shared<AnalyticsApp>(AnalyticsApp{"default"});
    std::vector<std::pair<std::string, std::vector<AnalyticsParameter>>> events;

    void checkAndFixDependencies(std::function<void(DependencyStatus)> done) override {
        pending = std::move(done);
    }
    int defaultAppCalls = 0;
    std::shared_ptr<AnalyticsApp> defaultApp() override {
        ++defaultAppCalls;
        return app;
    }
    void logEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override {
        events.emplace_back(name, parameters);
    }
};

class AnalyticsManagerTest : public ::testing::Test {
  protected:
    AnalyticsManagerTest() : engine(std::make_shared<ManualClock>(0.0)) {
        obj = engine.createObject("analytics");
        manager = obj->addComponent<AnalyticsManager>(events);
        engine.tick(1.0 / 60);
    }
    RecordingEvents events;
    Engine engine;
    GameObject* obj = nullptr;
    AnalyticsManager* manager = nullptr;
};

TEST_F(AnalyticsManagerTest, KeepsTheAppOnlyWhenEveryDependencyIsAvailable) {
    ASSERT_TRUE(events.pending) << "the check starts with the screen";
    EXPECT_FALSE(manager->app);
    events.pending(DependencyStatus::Available);
    EXPECT_EQ(manager->app, events.app);
}

TEST_F(AnalyticsManagerTest, UnavailableDependenciesAreLoggedWithTheStatusName) {
    ScopedMemoryLog log;
    events.pending(DependencyStatus::UnavailableUpdating);
    EXPECT_FALSE(manager->app);
    EXPECT_TRUE(log->contains("analytics dependencies: UnavailableUpdating"));
}

TEST_F(AnalyticsManagerTest, AnswerAfterTheManagerIsGoneIsDropped) {
    engine.destroy(obj);
    engine.tick(1.0 / 60);
    events.pending(DependencyStatus::Available);
    EXPECT_EQ(events.defaultAppCalls, 0) << "the freed manager was not reached";
}

TEST_F(AnalyticsManagerTest, PairsBecomeParametersAndAnOddNameIsDropped) {
    manager->LogEvent("opened", {"a", "1", "b", "2"});
    manager->LogEvent("half", {"a", "1", "b"});
    manager->LogEvent("none", {});
    ASSERT_EQ(events.events.size(), 3u);
    auto params = [](const std::vector<AnalyticsParameter>& ps) {
        std::vector<std::string> out;
        for (const auto& p : ps)
            out.push_back(p.name + "=" + p.value);
        return out;
    };
    EXPECT_EQ(events.events[0].first, "opened");
    EXPECT_THAT(params(events.events[0].second), ::testing::ElementsAre("a=1", "b=2"));
    EXPECT_THAT(params(events.events[1].second), ::testing::ElementsAre("a=1"));
    EXPECT_TRUE(events.events[2].second.empty());
}

}  // namespace
}  // namespace wf
