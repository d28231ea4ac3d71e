#include <gtest/gtest.h>

#include <thread>

#include "engine/engine.h"
#include "engine/main_thread.h"

namespace wf {
namespace {

TEST(MainThread, TheEngineTakesItsThreadAndOthersAreNotIt) {
    Engine engine;
    EXPECT_TRUE(onMainThread());
    bool onWorker = true;
    std::thread([&] { onWorker = onMainThread(); }).join();
    EXPECT_FALSE(onWorker);

    // An engine made on another thread takes that one instead (tests may make one anywhere).
    std::thread([] { Engine elsewhere; }).join();
    EXPECT_FALSE(onMainThread());
    takeMainThread();
    EXPECT_TRUE(onMainThread());
}

}  // namespace
}  // namespace wf
