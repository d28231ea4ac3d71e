// One engine frame with 1,000 running routines against a bare loop resuming 1,000 coroutines that
// do the same work, and one frame with 1,000 behaviours against a loop of 1,000 std::function
// calls doing the same work.
#include <coroutine>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "paired.h"

namespace {

// One timed sample covers FRAMES * COUNT = 200 * 1,000 = 200,000 resumes or calls on either side,
// so reading the clock around it weighs little.
constexpr int COUNT = 1000;
constexpr int FRAMES = 200;
constexpr int PAIRS = 31;
constexpr double FRAME = 1.0 / 60;

// Holds a bare pointer to the shared count, which must outlive the engine that updates this
// behaviour.
class Counter : public wf::Cloneable<Counter, wf::Behaviour> {
  public:
    explicit Counter(long* total) : m_total(total) {}
    void update() override { ++*m_total; }

  private:
    long* m_total;
};

// Adds no update of its own, so the routine frame measures the routines it starts and not
// behaviour work.
class Host : public wf::Cloneable<Host, wf::Behaviour> {};

// Never returns: each resume ends at the next co_await, having added one.
wf::Routine countEveryFrame(long* total) {
    while (true) {
        ++*total;
        co_await wf::nextFrame();
    }
}

// The least a coroutine scheduler can do: resume every handle once per frame.
struct Bare {
    // Both suspend points keep the coroutine frame alive for its handle: the body waits for the
    // first resume, so creating one counts nothing.
    struct promise_type {
        Bare get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {}
    };
    // Not owning: Bare has no destructor, so whoever takes the handle must destroy it.
    std::coroutine_handle<promise_type> handle;
};

Bare bareCount(long* total) {
    while (true) {
        ++*total;
        co_await std::suspend_always{};
    }
}

}  // namespace

int main() {
    // Declared outside both blocks because the routines, behaviours and lambdas below keep its
    // address until their block ends.
    long total = 0;
    {
        wf::Engine engine(std::make_shared<wf::ManualClock>(), 1);
        Host* host = engine.createObject("host")->addComponent<Host>();
        for (int i = 0; i < COUNT; ++i)
            host->startRoutine(countEveryFrame(&total));
        // An untimed frame, so that first-frame work stays out of the ratio.
        engine.tick(FRAME);
        std::vector<std::coroutine_handle<Bare::promise_type>> bare;
        for (int i = 0; i < COUNT; ++i)
            bare.push_back(bareCount(&total).handle);
        const auto ratio = wf::bench::paired(
            PAIRS,
            [&] {
                return wf::bench::timed([&] {
                    for (int f = 0; f < FRAMES; ++f)
                        engine.tick(FRAME);
                });
            },
            [&] {
                return wf::bench::timed([&] {
                    for (int f = 0; f < FRAMES; ++f) {
                        for (auto h : bare)
                            h.resume();
                    }
                });
            });
        // These loops never finish, so every coroutine is still suspended here, as destroy()
        // requires; without it their frames would leak.
        for (auto h : bare)
            h.destroy();
        wf::bench::row("routine frame, 1,000 routines on nextFrame", "bare coroutine-resume loop", ratio,
                       "<= 2x");
    }
    {
        // A fresh engine: the first one and its 1,000 routines ended with their block and cannot
        // add to this frame.
        wf::Engine engine(std::make_shared<wf::ManualClock>(), 1);
        for (int i = 0; i < COUNT; ++i)
            engine.createObject("counter" + std::to_string(i))->addComponent<Counter>(&total);
        engine.tick(FRAME);  // the first frame runs every start
        std::vector<std::function<void()>> calls;
        for (int i = 0; i < COUNT; ++i)
            calls.emplace_back([&total] { ++total; });
        const auto ratio = wf::bench::paired(
            PAIRS,
            [&] {
                return wf::bench::timed([&] {
                    for (int f = 0; f < FRAMES; ++f)
                        engine.tick(FRAME);
                });
            },
            [&] {
                return wf::bench::timed([&] {
                    for (int f = 0; f < FRAMES; ++f) {
                        for (auto& c : calls)
                            c();
                    }
                });
            });
        wf::bench::row("behaviour frame, 1,000 behaviours", "loop of 1,000 std::function calls", ratio,
                       "(no goal)");
    }
    // Reading the total gives the increments a visible use, so the optimiser cannot drop them;
    // printing 1 or 0 keeps the line independent of the exact count.
    std::printf("(%ld counted)\n", total > 0 ? 1L : 0L);
    return 0;
}
