// The workers that run self-contained work off the main thread and hand its end back through the
// hand-back: in the order queued, never for an owner that went, and never after they are gone.

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/behaviour.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "guarded_wait.h"
#include "platform/poll_hooks.h"
#include "platform/thread_background_work.h"

namespace wf {
namespace {

using namespace std::chrono_literals;

// Work that waits until the test lets it go.
struct Gate {
    std::promise<void> started, release;
    std::shared_future<void> released = release.get_future().share();
    void pass() {
        started.set_value();
        released.wait();
    }
    bool startedWithin(std::chrono::seconds guard) {
        return started.get_future().wait_for(guard) == std::future_status::ready;
    }
};

TEST(ThreadBackgroundWork, EndsComeBackInTheOrderQueuedThoughTheWorkEndsInAnother) {
    HandBack handBack;
    const Lifetime owner;
    ThreadBackgroundWork background(2, handBack);
    Gate slow;
    std::atomic<bool> quickDone = false;
    std::vector<std::string> ends;
    background.run(
        owner, [&] { slow.pass(); }, [&] { ends.push_back("slow"); });
    background.run(
        owner, [&] { quickDone = true; }, [&] { ends.push_back("quick"); });
    ASSERT_TRUE(slow.startedWithin(20s)) << "work never started";
    ASSERT_TRUE(test::waitFor(
        "the quick work", [&] { return quickDone.load(); }, [] { std::this_thread::yield(); }));
    handBack.drain();
    EXPECT_TRUE(ends.empty()) << "the quick one waits behind the slow one queued before it";
    slow.release.set_value();
    ASSERT_TRUE(background.waitUntilIdle(20s)) << "work never finished";
    EXPECT_TRUE(ends.empty()) << "no end runs before a drain, however soon the work is done";
    handBack.drain();
    EXPECT_EQ(ends, (std::vector<std::string>{"slow", "quick"}));
}

// The workers carry the name they were given, for traces of the program's threads.
TEST(ThreadBackgroundWork, RunsOnThreadsOfTheGivenName) {
#ifndef __linux__
    GTEST_SKIP() << "thread names are read back on Linux only";
#endif
    HandBack handBack;
    const Lifetime owner;
    ThreadBackgroundWork background(2, handBack, "wf-test-work");
    std::vector<std::string> names(2);
    for (std::string& name : names) {
        background.run(
            owner,
            [&name] {
                char read[16] = {};
                pthread_getname_np(pthread_self(), read, sizeof read);
                name = read;
            },
            [] {});
    }
    ASSERT_TRUE(background.waitUntilIdle(20s)) << "work never finished";
    EXPECT_EQ(names, (std::vector<std::string>{"wf-test-work", "wf-test-work"}));
}

// Going away mid-work: the work under way is finished, never cut off or left running, and no end
// runs, not even the finished one's. (Whether the queued work starts depends on whether the release
// comes before the going away; its end never runs either way.)
TEST(ThreadBackgroundWork, GoingAwayFinishesTheWorkUnderWayAndRunsNoEnd) {
    HandBack handBack;
    const Lifetime owner;
    auto background = std::make_unique<ThreadBackgroundWork>(1, handBack);
    Gate first;
    bool firstFinished = false, endRan = false;
    background->run(
        owner,
        [&] {
            first.pass();
            firstFinished = true;
        },
        [&] { endRan = true; });
    background->run(
        owner, [] {}, [&] { endRan = true; });
    ASSERT_TRUE(first.startedWithin(20s)) << "work never started";
    std::thread releaser([&] {
        std::this_thread::sleep_for(50ms);
        first.release.set_value();
    });
    background.reset();
    releaser.join();
    handBack.drain();
    EXPECT_TRUE(firstFinished);
    EXPECT_FALSE(endRan);
}

// Records when its frame's update runs, beside the ends of the work.
struct Recorder : Cloneable<Recorder, Behaviour> {
    std::vector<std::string>* events = nullptr;
    void update() override { events->push_back("update"); }
};

// The engine's loop drains the hand-back at the start of each frame: the end meets the screen as
// the last frame left it, before any update. A screen destroyed while its work ran hears nothing,
// though its work finished.
TEST(ThreadBackgroundWork, TheFrameStartRunsTheEndsOfLiveOwnersOnly) {
    Engine engine(std::make_shared<ManualClock>());
    attachPollHooks(engine, nullptr);
    ThreadBackgroundWork background;
    std::vector<std::string> events;
    GameObject* kept = engine.createObject("kept");
    kept->addComponent<Recorder>()->events = &events;
    GameObject* closed = engine.createObject("closed");
    Gate work;
    std::atomic<bool> closedWorkFinished = false;
    background.run(
        Ref<GameObject>(closed),
        [&] {
            work.pass();
            closedWorkFinished = true;
        },
        [&] { events.push_back("closed's end"); });
    background.run(
        Ref<GameObject>(kept), [] {}, [&] { events.push_back("kept's end"); });
    ASSERT_TRUE(work.startedWithin(20s));
    engine.destroy(closed);
    engine.tick(0.1);
    work.release.set_value();
    ASSERT_TRUE(background.waitUntilIdle(20s));
    events.clear();
    engine.tick(0.1);
    EXPECT_TRUE(closedWorkFinished);
    EXPECT_EQ(events, (std::vector<std::string>{"kept's end", "update"}));
}

}  // namespace
}  // namespace wf
