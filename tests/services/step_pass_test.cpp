#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/instantiate.h"
#include "fx_fixture.h"

namespace wf::test {
namespace {

class StepPassTest : public FxTest {
  protected:
    using StepPtr = BaseUtilsMono::StepPtr;

    // A step that records its name and then runs `extra`.
    StepPtr named(const std::string& name, std::function<void()> extra = {}) {
        auto fn = std::make_shared<BaseUtilsMono::StepFn>();
        *fn = [this, name, extra] {
            calls.push_back(name);
            if (extra)
                extra();
        };
        return fn;
    }

    std::vector<std::string> calls;
};

TEST_F(StepPassTest, ListIsAbsentUntilTheFirstRegistrationAndAPassOverNothingIsHarmless) {
    frames(2, 0.25);
    EXPECT_FALSE(host->stepFns.has_value());
    host->clearAllFx();
    EXPECT_FALSE(host->stepFns.has_value());
    host->delayedCall(5, {});
    ASSERT_TRUE(host->stepFns.has_value());
    EXPECT_EQ(stepCount(), 1u);
}

TEST_F(StepPassTest, RunsFromTheLastIndexToTheFirst) {
    host->insertStepFront(named("front1"));
    host->insertStepFront(named("front2"));
    host->appendStep(named("back1"));
    host->appendStep(named("back2"));
    // List: front2, front1, back1, back2. Latest back step runs first, latest front step last.
    frames(1, 0.25);
    EXPECT_EQ(calls, (std::vector<std::string>{"back2", "back1", "front1", "front2"}));
}

TEST_F(StepPassTest, FrontInsertDuringAPassRunsInThatPassAndThePassSkipsTheStepItDisplaced) {
    bool inserted = false;
    host->insertStepFront(named("C"));
    host->insertStepFront(named("B", [&] {
        if (!inserted) {
            inserted = true;
            host->insertStepFront(named("X"));
        }
    }));
    host->insertStepFront(named("A"));
    // List A, B, C; B puts X at index 0, so A moves up to index 1, which the pass has passed.
    host->runStepFns();
    EXPECT_EQ(calls, (std::vector<std::string>{"C", "B", "X"}));
    calls.clear();
    host->runStepFns();
    EXPECT_EQ(calls, (std::vector<std::string>{"C", "B", "A", "X"}));
}

TEST_F(StepPassTest, AppendDuringAPassFirstRunsInTheNextPass) {
    bool appended = false;
    host->appendStep(named("A", [&] {
        if (!appended) {
            appended = true;
            host->appendStep(named("Z"));
        }
    }));
    host->runStepFns();
    EXPECT_EQ(calls, (std::vector<std::string>{"A"}));
    calls.clear();
    host->runStepFns();
    EXPECT_EQ(calls, (std::vector<std::string>{"Z", "A"}));
}

TEST_F(StepPassTest, RemovalsDuringAPassNeverCallPastTheEnd) {
    // The top step halts three of the others and itself; the pass must only reach what is left.
    std::vector<HaltFn> halts;
    std::vector<StepPtr> steps;
    for (const char* name : {"s0", "s1", "s2", "s3"})
        steps.push_back(named(name));
    steps.push_back(named("top", [&] {
        for (int i : {4, 3, 2, 0})
            halts[static_cast<size_t>(i)]();
    }));
    for (const StepPtr& s : steps) {
        host->appendStep(s);
        halts.push_back(host->haltFnFor(s));
    }
    host->runStepFns();
    EXPECT_EQ(calls, (std::vector<std::string>{"top", "s1"}));
    EXPECT_EQ(stepCount(), 1u);
}

TEST_F(StepPassTest, ClearingDuringAPassEndsIt) {
    host->appendStep(named("bottom"));
    host->appendStep(named("clearer", [&] { host->clearAllFx(); }));
    host->runStepFns();
    EXPECT_EQ(calls, (std::vector<std::string>{"clearer"}));
    EXPECT_EQ(stepCount(), 0u);
}

TEST_F(StepPassTest, HaltAfterTheEndOrTwiceChangesNothing) {
    int fired = 0;
    HaltFn first = host->delayedCall(0, [&] { ++fired; });
    frames(1, 0.25);
    EXPECT_EQ(fired, 1);
    // A later step must not be hit by the stale halt, whatever address it was given.
    int later = 0;
    host->delayedCall(0.5f, [&] { ++later; });
    first();
    first();
    EXPECT_EQ(stepCount(), 1u);
    frames(2, 0.25);
    EXPECT_EQ(later, 1);

    int halted = 0;
    HaltFn h = host->delayedCall(0.5f, [&] { ++halted; });
    h();
    h();
    frames(3, 0.25);
    EXPECT_EQ(halted, 0);
    EXPECT_EQ(stepCount(), 0u);
}

TEST_F(StepPassTest, StepsDieWithTheirBehaviourAndItsHaltsStaySafe) {
    int fired = 0;
    HaltFn h = host->delayedCall(0.25f, [&] { ++fired; });
    engine.destroy(hostObj);
    frames(3, 0.25);
    h();  // the owner has been freed: the halt reads its weak reference as empty
    h();
    EXPECT_EQ(fired, 0);
}

TEST_F(StepPassTest, InactiveScreenFreezesItsSteps) {
    int fired = 0;
    host->delayedCall(0.5f, [&] { ++fired; });
    hostObj->setActive(false);
    frames(4, 0.25);
    EXPECT_EQ(fired, 0);
    hostObj->setActive(true);
    frames(2, 0.25);
    EXPECT_EQ(fired, 1);
}

TEST_F(StepPassTest, ACopiedScreenStartsWithoutTheOriginalsSteps) {
    int fired = 0;
    host->delayedCall(0.25f, [&] { ++fired; });
    GameObject* copyObj = instantiate(hostObj);
    auto* copy = copyObj->getComponent<HostMono>();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->stepFns.has_value());
    frames(1, 0.25);
    EXPECT_EQ(fired, 1);
}

// A step that drops itself from the list goes on running, reading its own captures (the sanitizer
// build sees a freed closure otherwise); what a pass drops is freed once the pass is over.
TEST_F(StepPassTest, AStepDroppedDuringItsOwnCallLivesUntilThePassEnds) {
    const std::vector<std::pair<const char*, std::function<void(const BaseUtilsMono::StepFn*)>>> drops = {
        {"halt", [&](const BaseUtilsMono::StepFn* self) { host->removeStep(self); }},
        {"clear", [&](const BaseUtilsMono::StepFn*) { host->clearAllFx(); }},
    };
    for (const auto& [name, drop] : drops) {
        SCOPED_TRACE(name);
        std::string seen;
        auto fn = std::make_shared<BaseUtilsMono::StepFn>();
        *fn = [&, self = fn.get(), text = std::string("read after the step was dropped")] {
            drop(self);
            seen = text;
        };
        host->appendStep(named("other"));
        host->appendStep(fn);
        const std::weak_ptr<BaseUtilsMono::StepFn> watch = fn;
        fn.reset();
        host->runStepFns();
        EXPECT_EQ(seen, "read after the step was dropped");
        EXPECT_TRUE(watch.expired());
        host->clearAllFx();
    }
}

TEST_F(StepPassTest, AStepThatThrowsEndsThePassAndDroppedStepsAreStillFreed) {
    auto thrower = std::make_shared<BaseUtilsMono::StepFn>();
    *thrower = [this, self = thrower.get()] {
        host->removeStep(self);
        throw std::runtime_error("step failed");
    };
    host->appendStep(named("below"));
    host->appendStep(thrower);
    const std::weak_ptr<BaseUtilsMono::StepFn> watch = thrower;
    thrower.reset();
    EXPECT_THROW(host->runStepFns(), std::runtime_error);
    EXPECT_TRUE(calls.empty()) << "the pass ended with the throw";
    EXPECT_TRUE(watch.expired());
    // Outside a pass, a halt frees its step at once.
    auto later = named("later");
    host->appendStep(later);
    const std::weak_ptr<BaseUtilsMono::StepFn> watchLater = later;
    HaltFn halt = host->haltFnFor(later);
    later.reset();
    halt();
    EXPECT_TRUE(watchLater.expired());
    host->runStepFns();
    EXPECT_EQ(calls, (std::vector<std::string>{"below"}));
}

}  // namespace
}  // namespace wf::test
