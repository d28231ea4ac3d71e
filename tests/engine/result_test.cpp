// The one result type of calls that can fail: a value, or the text of what went wrong.

#include "engine/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace wf {
namespace {

Result<std::string> nameOf(int id) {
    if (id < 0)
        return Error{"no reader has id " + std::to_string(id)};
    return "reader " + std::to_string(id);
}

Result<> check(bool good) {
    if (!good)
        return Error{};
    return {};
}

TEST(ResultTest, HoldsAValueOrTheTextOfWhatWentWrong) {
    const Result<std::string> found = nameOf(3);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, "reader 3");
    EXPECT_EQ(found->size(), 8u);
    EXPECT_TRUE(found.error().empty());

    const Result<std::string> missing = nameOf(-1);
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "no reader has id -1");

    // A value that only moves comes out of a temporary result.
    Result<std::unique_ptr<int>> owned = std::make_unique<int>(7);
    std::unique_ptr<int> taken = std::move(owned).value();
    EXPECT_EQ(*taken, 7);

    // Nothing to hand back: success, and a failure even when its text is empty.
    EXPECT_TRUE(check(true));
    EXPECT_FALSE(check(false));
    EXPECT_TRUE(check(false).error().empty());
}

}  // namespace
}  // namespace wf
