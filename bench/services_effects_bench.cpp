// One step pass over 1,000 running effects against a plain loop of 1,000 std::function calls, in
// the same run. Prints the best time of each and their ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "services/base_utils_mono.h"

namespace {

using Clock = std::chrono::steady_clock;

class Host : public wf::Cloneable<Host, wf::BaseUtilsMono> {};

constexpr int EFFECTS = 1000;
constexpr int PASSES = 2000;
constexpr int ROUNDS = 7;

template <typename F>
double bestSeconds(F&& body) {
    double best = std::numeric_limits<double>::max();
    for (int r = 0; r < ROUNDS; ++r) {
        const auto start = Clock::now();
        body();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

volatile float g_sink = 0;

}  // namespace

int main() {
    wf::Engine engine(std::make_shared<wf::SteadyClock>(), 1);
    auto* host = engine.createObject("host")->addComponent<Host>();
    std::vector<wf::GameObject*> objects;
    for (int i = 0; i < EFFECTS; ++i)
        objects.push_back(engine.createObject("obj"));
    // Bounces that never end: each pass computes the full curve and writes a scale.
    for (int i = 0; i < EFFECTS; ++i)
        host->bounceFx(objects[static_cast<size_t>(i)], 0, 1, 1e9f, {});
    engine.tick(1.0 / 60);  // a frame time for the passes below (and their first pass)

    const double pass = bestSeconds([&] {
        for (int p = 0; p < PASSES; ++p)
            host->runStepFns();
    });

    // The reference: the same number of calls through std::function with a trivial body each.
    std::vector<std::function<void()>> plain;
    for (int i = 0; i < EFFECTS; ++i)
        plain.emplace_back([i] { g_sink = g_sink + static_cast<float>(i); });
    const double loop = bestSeconds([&] {
        for (int p = 0; p < PASSES; ++p) {
            for (auto& f : plain)
                f();
        }
    });

    // Waiting delayed calls: the scheduler's own cost per step (a subtraction and a test).
    host->clearAllFx();
    for (int i = 0; i < EFFECTS; ++i)
        host->delayedCall(1e9f, {});
    const double waiting = bestSeconds([&] {
        for (int p = 0; p < PASSES; ++p)
            host->runStepFns();
    });

    const double perPass = 1e6 / PASSES;
    std::printf("step pass, %d running bounceFx:      %.2f us per pass\n", EFFECTS, pass * perPass);
    std::printf("step pass, %d waiting delayedCall:   %.2f us per pass\n", EFFECTS, waiting * perPass);
    std::printf("plain loop, %d std::function calls:  %.2f us per pass\n", EFFECTS, loop * perPass);
    std::printf("ratio running effects / plain loop: %.2f\n", pass / loop);
    std::printf("ratio waiting steps / plain loop:   %.2f\n", waiting / loop);
    return 0;
}
