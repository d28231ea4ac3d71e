// The tests' one guarded wait: it returns once the condition holds, and a wait that never ends
// fails with a message that says what never happened and where.

#include "guarded_wait.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

TEST(GuardedWaitTest, EndsWhenTheConditionHoldsAndNamesWhatNeverHappened) {
    int steps = 0;
    EXPECT_TRUE(test::waitFor(
        "three steps", [&] { return steps == 3; }, [&] { ++steps; }));
    EXPECT_EQ(steps, 3);
    EXPECT_TRUE(test::waitFor(
        "nothing", [] { return true; }, [] { FAIL() << "no step is needed"; }));

    const auto hung = test::waitFor(
        "the door opening", [] { return false; }, [] {}, 0.05);
    ASSERT_FALSE(hung);
    EXPECT_NE(std::string(hung.message()).find("never happened within 0.05 s: the door opening"),
              std::string::npos)
        << hung.message();
    EXPECT_NE(std::string(hung.message()).find("guarded_wait_test.cpp:"), std::string::npos)
        << hung.message();
    EXPECT_NE(std::string(test::waitFor(
                              {}, [] { return false; }, [] {}, 0.01)
                              .message())
                  .find("the awaited condition"),
              std::string::npos);
}

}  // namespace
}  // namespace wf
