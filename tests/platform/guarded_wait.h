#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <source_location>
#include <sstream>
#include <string_view>

namespace wf::test {

// The one wait of the tests: calls `step` (a frame, a main-loop turn, a short sleep) until `done`
// holds. A hang fails the test instead of blocking the suite: once `seconds` of real time have
// passed, the result is a failure that says what never happened and where the test waited, so
// `ASSERT_TRUE(waitFor(...))` prints it.
inline ::testing::AssertionResult waitFor(std::string_view what, const std::function<bool()>& done,
                                          const std::function<void()>& step, double seconds = 20.0,
                                          std::source_location where = std::source_location::current()) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::ostringstream message;
            message << "never happened within " << seconds
                    << " s: " << (what.empty() ? std::string_view("the awaited condition") : what)
                    << " (waited at " << where.file_name() << ":" << where.line() << ")";
            return ::testing::AssertionFailure() << message.str();
        }
        step();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace wf::test
