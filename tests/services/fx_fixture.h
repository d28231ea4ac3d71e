#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "services/base_utils_mono.h"
#include "services/loading_overlay.h"

namespace wf::test {

// A screen with nothing but the base behaviour.
class HostMono : public Cloneable<HostMono, BaseUtilsMono> {};

// Records what work pushes to a loading overlay.
class RecordingOverlay : public Cloneable<RecordingOverlay, LoadingOverlay> {
  public:
    std::vector<std::string> calls;
    void show(float progress) override { calls.push_back("show " + std::to_string(progress)); }
    void hide() override { calls.push_back("hide"); }
};

// An engine with a seeded random source and a manual real-time clock, and one host behaviour whose
// step pass runs once per tick.
class FxTest : public ::testing::Test {
  protected:
    explicit FxTest(std::shared_ptr<Clock> clock = std::make_shared<ManualClock>())
        : clock(clock), engine(clock, 1234) {
        hostObj = engine.createObject("host");
        host = hostObj->addComponent<HostMono>();
    }

    GameObject* makeObject(const std::string& name = "target") { return engine.createObject(name); }
    void frames(int n, double dt) {
        for (int i = 0; i < n; ++i)
            engine.tick(dt);
    }
    size_t stepCount() const { return host->stepFns ? host->stepFns->size() : 0; }

    std::shared_ptr<Clock> clock;
    Engine engine;
    GameObject* hostObj = nullptr;
    HostMono* host = nullptr;
};

}  // namespace wf::test
