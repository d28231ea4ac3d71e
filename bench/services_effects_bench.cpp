// One step pass over 1,000 running bounceFx against a plain loop doing the same work for 1,000
// objects (the frame's time step, the delay, the weak reference, the curve, the scale written and
// the end-of-life check), each through a std::function as the step list calls it, in interleaved
// pairs.
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/time.h"
#include "paired.h"
#include "services/base_utils_mono.h"

namespace {

class Host : public wf::Cloneable<Host, wf::BaseUtilsMono> {};

constexpr int EFFECTS = 1000;
constexpr int PASSES = 500;

}  // namespace

int main() {
    wf::Engine engine(std::make_shared<wf::ManualClock>(), 1);
    auto* host = engine.createObject("host")->addComponent<Host>();
    std::vector<wf::GameObject*> objects;
    for (int i = 0; i < EFFECTS; ++i)
        objects.push_back(engine.createObject("obj"));
    // Bounces that never end: each pass computes the full curve and writes a scale.
    for (int i = 0; i < EFFECTS; ++i)
        host->bounceFx(objects[static_cast<size_t>(i)], 0, 1, 1e9f, {});
    engine.tick(1.0 / 60);  // a frame time for the passes below

    // The same work without the scheduler: what each bounce step does, written out, with the same
    // run-time values (scale, lifetime, delay) and the same end-of-life check on every call.
    std::vector<std::function<void()>> plain;
    const float targScale = 1, ttl = 1e9f, delay = 0;
    for (wf::GameObject* obj : objects) {
        plain.emplace_back([&engine, target = wf::Ref<wf::GameObject>(obj), targScale, ttl, delay = delay,
                            t = 0.f, ended = false]() mutable {
            const float dt = engine.time().deltaTime();
            delay -= dt;
            if (delay >= 0)
                return;
            wf::GameObject* o = target.get();
            if (!o)
                return;
            o->setActive(true);
            const float a = std::sin(2 * wf::BaseUtilsMono::PI * t / ttl) * (1 - t / ttl) * 0.2f;
            o->setLocalScale({targScale * (1 + a), targScale * (1 - a), 1});
            t += dt;
            if (t > ttl)
                ended = true;
        });
    }
    const auto ratio = wf::bench::paired(
        31,
        [&] {
            return wf::bench::timed([&] {
                for (int p = 0; p < PASSES; ++p)
                    host->runStepFns();
            });
        },
        [&] {
            return wf::bench::timed([&] {
                for (int p = 0; p < PASSES; ++p) {
                    for (auto& f : plain)
                        f();
                }
            });
        });
    wf::bench::row("step pass, 1,000 running bounceFx", "plain loop doing the same work", ratio, "<= 1.5x");
    return 0;
}
