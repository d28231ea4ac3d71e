// The worker that runs self-contained work off the main thread and hands its end back at a poll.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/thread_background_work.h"

namespace wf {
namespace {

using namespace std::chrono_literals;

TEST(ThreadBackgroundWork, EachEndRunsAtAPollAfterItsWorkInTheOrderTheyFinished) {
    ThreadBackgroundWork background;
    std::vector<std::string> ends;
    for (int i = 0; i < 3; ++i) {
        auto result = std::make_shared<int>(0);
        background.run([result, i] { *result = i * 10; },
                       [result, &ends] { ends.push_back(std::to_string(*result)); });
    }
    ASSERT_TRUE(background.waitUntilIdle(20s)) << "work never finished";
    EXPECT_TRUE(ends.empty()) << "no end runs before a poll, however soon the work is done";
    background.poll();
    EXPECT_EQ(ends, (std::vector<std::string>{"0", "10", "20"}));
    background.poll();
    EXPECT_EQ(ends.size(), 3u) << "each end runs once";

    // An end may queue more work; it comes out of a later poll.
    background.run([] {}, [&] { background.run([] {}, [&] { ends.push_back("again"); }); });
    ASSERT_TRUE(background.waitUntilIdle(20s));
    background.poll();
    ASSERT_TRUE(background.waitUntilIdle(20s));
    background.poll();
    EXPECT_EQ(ends.back(), "again");
}

// The work under way may hold what its end shares; it is finished, never cut off or left running.
TEST(ThreadBackgroundWork, GoingAwayWaitsForTheWorkUnderWay) {
    auto background = std::make_unique<ThreadBackgroundWork>();
    std::promise<void> started, release;
    std::shared_future<void> released = release.get_future().share();
    bool firstFinished = false, endRan = false;
    background->run(
        [&] {
            started.set_value();
            released.wait();
            firstFinished = true;
        },
        [&] { endRan = true; });
    ASSERT_EQ(started.get_future().wait_for(20s), std::future_status::ready) << "work never started";
    std::thread releaser([&] {
        std::this_thread::sleep_for(50ms);
        release.set_value();
    });
    background.reset();
    releaser.join();
    EXPECT_TRUE(firstFinished);
    EXPECT_FALSE(endRan) << "no poll came";
}

}  // namespace
}  // namespace wf
