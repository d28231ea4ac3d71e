// The lines `wait-log` looks for, kept while every thread logs.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "engine/log.h"
#include "shell/automation/log_watch.h"

namespace wf {
namespace {

// The disk thread and the workers log while the script consumes the lines on the main thread:
// every line is seen once, in order, and none is lost or read half-written.
TEST(LogWatch, LinesLoggedOnAnotherThreadAreConsumedInOrderWhileItWrites) {
    LogWatch* watch = Log::addSink<LogWatch>();
    constexpr int LINES = 5000;
    std::atomic<bool> written = false;
    std::thread writer([&written] {
        for (int i = 0; i < LINES; ++i)
            Log::info("from the disk thread " + std::to_string(i) + ";");
        written = true;
    });
    int consumed = 0;
    bool inOrder = true;
    // Ends once the writer has finished and nothing is left: bounded by the writer's own end.
    while (consumed < LINES) {
        const bool done = written.load();
        if (watch->consume("from the disk thread " + std::to_string(consumed) + ";")) {
            ++consumed;
        } else if (done) {
            inOrder = false;
            break;
        }
    }
    writer.join();
    Log::removeSink(watch);
    EXPECT_TRUE(inOrder) << "line " << consumed << " was never found";
    EXPECT_EQ(consumed, LINES);
}

}  // namespace
}  // namespace wf
