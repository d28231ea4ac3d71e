/*
 * Checks coroutines that run on a behaviour: on which frame each kind of wait ends, how nested
 * routines hand control back, and when a routine's frame is destroyed. Starting a routine runs its
 * body at once up to the first real suspension; after that, each tick resumes the routines whose
 * wait is over, once the updates of that frame are done. The tests observe this through recorded
 * frame numbers, step counters, journal entries and flags set by destructors. Several start, stop
 * or destroy routines from inside running ones, so that the engine's lists change while it walks
 * them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/routine.h"
#include "recorder.h"

namespace wf {
namespace {

using test::Recorder;
using ::testing::ElementsAre;

// Zero is a real result, meaning the routine got past its wait before the first tick, so the
// marker has to be negative.
constexpr int64_t NEVER = -1;

// Records the frame on which the routine got past its wait.
template <typename Awaiter>
Routine resumeAfter(Awaiter wait, const Engine* engine, int64_t* resumedAt) {
    // The awaiter was taken by value and so lives in the coroutine frame for as long as the
    // routine is suspended.
    co_await wait;
    *resumedAt = engine->time().frameCount();
}

// A case's routine: waits for what `makeWait` gives, then records the frame.
template <typename MakeWait>
std::function<Routine(Engine&, int64_t*)> waiting(MakeWait makeWait) {
    // The wait is built only when the case runs, because some cases need the engine that the test
    // creates.
    return [makeWait](Engine& e, int64_t* resumedAt) { return resumeAfter(makeWait(e), &e, resumedAt); };
}

// Sets a flag when its frame is destroyed, so a test can see that a routine's locals died.
struct DeathFlag {
    bool* flag;
    // Also runs when a suspended routine is destroyed without being resumed, since destroying a
    // coroutine frame destroys its live locals.
    ~DeathFlag() { *flag = true; }
};

// Has no end of its own: it stops only when its frame is destroyed from outside. The step counter
// tells how often it was resumed.
Routine forever(bool* died, int* steps) {
    DeathFlag guard{died};
    while (true) {
        co_await nextFrame();
        ++*steps;
    }
}

// Becomes done by frame number alone. With readyAt 5 the wait ends on frame 5; with 0 it is done
// before the first tick.
struct FramePending : Pending {
    const Engine* engine;
    int64_t readyAt;
    FramePending(const Engine* e, int64_t at) : engine(e), readyAt(at) {}
    bool done() const override { return engine->time().frameCount() >= readyAt; }
};

struct WaitCase {
    const char* name;
    std::function<Routine(Engine&, int64_t*)> routine;
    // Frame time given to tick. It is kept apart from the clock's advance below so that a case can
    // show which of the two a wait follows.
    double dt;
    double realPerFrame;
    float timeScale;
    int64_t expected;  // 0 = no suspension at all
};

class RoutineWaitTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(RoutineWaitTest, ResumesOnTheDocumentedFrame) {
    const WaitCase& c = GetParam();
    auto clock = std::make_shared<ManualClock>(100);
    Engine engine(clock, 1);
    engine.time().setTimeScale(c.timeScale);
    Recorder* host = engine.createObject("host")->addComponent<Recorder>();
    int64_t resumedAt = NEVER;
    // A wait that is already over lets the body finish inside this call, which records frame 0 and
    // keeps the loop below from running.
    host->startRoutine(c.routine(engine, &resumedAt));
    // The limit of 40 frames turns a wait that never ends into a failed comparison instead of a
    // hang.
    for (int frame = 1; frame <= 40 && resumedAt == NEVER; ++frame) {
        // The clock moves before the tick, so the frame already sees the new real time. At 0.5 s
        // per frame a wait of 1 s ends on frame 2.
        clock->advance(c.realPerFrame);
        engine.tick(c.dt);
    }
    EXPECT_EQ(resumedAt, c.expected);
}

// The expected frame follows from the step size. One second at 0.25 per frame takes 4 frames; at
// time scale 0.5 each frame counts 0.125, so it takes 8. Ten steps of 0.1 add up to slightly less
// than 1 in double arithmetic, yet the wait must end on frame 10, not 11. The realtime case with
// time scale 0 still ends, after 4 clock steps of 0.25.
INSTANTIATE_TEST_SUITE_P(
    Waits, RoutineWaitTest,
    ::testing::Values(
        WaitCase{"NextFrame", waiting([](Engine&) { return nextFrame(); }), 0.1, 0.1, 1, 1},
        WaitCase{"SecondsQuarterSteps", waiting([](Engine&) { return waitSeconds(1); }), 0.25, 0, 1, 4},
        WaitCase{"SecondsTenthStepsSumToOne", waiting([](Engine&) { return waitSeconds(1); }), 0.1, 0, 1, 10},
        WaitCase{"SecondsFollowTimeScale", waiting([](Engine&) { return waitSeconds(1); }), 0.25, 0, 0.5f, 8},
        WaitCase{"ZeroSecondsStillWaitsAFrame", waiting([](Engine&) { return waitSeconds(0); }), 0.1, 0, 1,
                 1},
        WaitCase{"RealtimeIgnoresFrameTime", waiting([](Engine&) { return waitRealtime(1); }), 10, 0.5, 1, 2},
        WaitCase{"RealtimeIgnoresTimeScale", waiting([](Engine&) { return waitRealtime(1); }), 0.01, 0.25, 0,
                 4},
        WaitCase{"UntilChecksEveryFrame",
                 waiting([](Engine& e) { return waitUntil([&e] { return e.time().frameCount() >= 3; }); }),
                 0.1, 0, 1, 3},
        WaitCase{"UntilAlreadyTrueDoesNotSuspend",
                 waiting([](Engine&) { return waitUntil([] { return true; }); }), 0.1, 0, 1, 0},
        WaitCase{"PendingDone",
                 waiting([](Engine& e) { return waitFor(std::make_shared<FramePending>(&e, 5)); }), 0.1, 0, 1,
                 5},
        WaitCase{"PendingAlreadyDone",
                 waiting([](Engine& e) { return waitFor(std::make_shared<FramePending>(&e, 0)); }), 0.1, 0, 1,
                 0}),
    [](const auto& info) { return std::string(info.param.name); });

class RoutineTest : public ::testing::Test {
  protected:
    // Outlive the engine, whose teardown still writes to them.
    std::vector<std::string> journal;
    // Two flags and two counters, so a test with two routines can tell which one died or went on.
    bool died = false, diedB = false;
    int steps = 0, stepsB = 0;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Engine engine{clock, 1};
    // The initialisers from the clock down to the host build on each other, so their declaration
    // order matters.
    GameObject* obj = engine.createObject("host");
    // Attaching already journals awake and onEnable, which is why the tests that compare the
    // journal clear it first.
    Recorder* host = obj->addComponent<Recorder>(&journal);
};

Routine journaled(std::vector<std::string>* journal, const Engine* engine) {
    journal->push_back("routine.begin@" + std::to_string(engine->time().frameCount()));
    co_await nextFrame();
    journal->push_back("routine.resumed@" + std::to_string(engine->time().frameCount()));
}

TEST_F(RoutineTest, BodyRunsAtOnceAndResumesAfterUpdatesOfTheNextFrame) {
    // Started from within start, the body runs right there, so its first entry stands before the
    // update of frame 1.
    host->onStart = [&](Recorder& self) { self.startRoutine(journaled(&journal, &engine)); };
    journal.clear();
    engine.tick(0.1);
    engine.tick(0.1);
    EXPECT_THAT(journal, ElementsAre("host.start", "routine.begin@1", "host.update", "host.update",
                                     "routine.resumed@2"));
}

Routine inner(std::vector<std::string>* journal) {
    journal->push_back("inner.begin");
    co_await nextFrame();
    co_await nextFrame();
    journal->push_back("inner.end");
}

Routine outer(std::vector<std::string>* journal, const Engine* engine) {
    journal->push_back("outer.begin");
    // Awaiting a routine runs it at once up to its first wait; this one goes on in the same pass
    // in which the inner one ends.
    co_await inner(journal);
    journal->push_back("outer.after@" + std::to_string(engine->time().frameCount()));
    co_await nextFrame();
    journal->push_back("outer.end@" + std::to_string(engine->time().frameCount()));
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndBeforeTheOuterGoesOn) {
    journal.clear();
    host->startRoutine(outer(&journal, &engine));
    for (int i = 0; i < 4; ++i)
        engine.tick(0.1);
    // The inner routine's two waits end on frames 1 and 2, and the outer one continues on frame 2
    // without losing a frame. Its own wait ends on frame 3, so frame 4 adds only an update.
    EXPECT_THAT(journal,
                ElementsAre("outer.begin", "inner.begin", "host.start", "host.update", "host.update",
                            "inner.end", "outer.after@2", "host.update", "outer.end@3", "host.update"));
}

TEST_F(RoutineTest, DeactivationStopsRoutinesForGood) {
    host->startRoutine(forever(&died, &steps));
    engine.tick(0.1);
    EXPECT_EQ(steps, 1);
    obj->setActive(false);
    EXPECT_TRUE(died) << "the routine's frame is destroyed at deactivation";
    // Switching the object back on does not revive the routine; the step count below stays at 1.
    obj->setActive(true);
    engine.tick(0.1);
    EXPECT_EQ(steps, 1);
}

TEST_F(RoutineTest, RoutineDiesWithItsBehaviour) {
    host->startRoutine(forever(&died, &steps));
    engine.destroy(obj);
    // Checked before any tick: the suspended frame goes during the destroy call, not at the end of
    // the frame.
    EXPECT_TRUE(died);
    engine.tick(0.1);
    EXPECT_EQ(steps, 0);
}

Routine destroySelfThenWait(Engine* engine, GameObject* self, bool* died) {
    DeathFlag guard{died};
    co_await nextFrame();
    // This destroys the object whose routine is executing this very line.
    engine->destroy(self);
    // Still running here: the frame must survive until this suspension.
    co_await nextFrame();
    ADD_FAILURE() << "resumed after its object was destroyed";
}

TEST_F(RoutineTest, RoutineThatDestroysItsOwnObjectEndsAtItsNextSuspension) {
    host->startRoutine(destroySelfThenWait(&engine, obj, &died));
    engine.tick(0.1);
    // True after a single tick, so the frame went when the routine suspended again, not at a later
    // resume.
    EXPECT_TRUE(died);
    engine.tick(0.1);
}

TEST_F(RoutineTest, StopRoutineStopsOnlyThatOne) {
    const uint64_t a = host->startRoutine(forever(&died, &steps));
    host->startRoutine(forever(&diedB, &stepsB));
    // Called before the first tick, so the stopped routine never takes a step while the other
    // takes one.
    host->stopRoutine(a);
    engine.tick(0.1);
    EXPECT_TRUE(died);
    EXPECT_FALSE(diedB);
    EXPECT_EQ(stepsB, 1);
}

// Starts `count` routines from inside a running routine, so the routine list grows under it.
Routine starter(Recorder* host, int count, bool* died, int* steps, int* starterSteps) {
    for (int i = 0; i < count; ++i)
        host->startRoutine(forever(died, steps));
    ++*starterSteps;
    co_await nextFrame();
    ++*starterSteps;
    co_await waitSeconds(0.2f);
    ++*starterSteps;
}

TEST_F(RoutineTest, RoutinesStartedByARunningRoutineKeepEveryWait) {
    int starterSteps = 0;
    host->startRoutine(starter(host, 200, &died, &steps, &starterSteps));
    EXPECT_EQ(starterSteps, 1);
    EXPECT_EQ(steps, 0);
    engine.tick(0.1);
    EXPECT_EQ(steps, 200) << "each started routine resumes once on the next frame";
    EXPECT_EQ(starterSteps, 2);
    // The 0.2 s wait began during frame 1, so frame 2 is the first to count towards it and frame 3
    // ends it. By then 200 routines have taken three steps each, which gives 600.
    engine.tick(0.1);
    EXPECT_EQ(starterSteps, 2) << "0.1 s of the 0.2 s wait";
    engine.tick(0.1);
    EXPECT_EQ(starterSteps, 3);
    EXPECT_EQ(steps, 600);
}

// Takes a pointer because the victim is started after this routine; its id is read only at the
// first resume.
Routine stopsAnother(Recorder* host, const uint64_t* victim) {
    co_await nextFrame();
    host->stopRoutine(*victim);
    co_await nextFrame();
}

TEST_F(RoutineTest, ARoutineStoppedEarlierInThePassNeverResumes) {
    uint64_t victim = 0;
    host->startRoutine(stopsAnother(host, &victim));
    // Started second, so it comes later in the same pass and is already due to resume when it gets
    // stopped.
    victim = host->startRoutine(forever(&died, &steps));
    engine.tick(0.1);
    EXPECT_TRUE(died);
    EXPECT_EQ(steps, 0);
    engine.tick(0.1);
    EXPECT_EQ(steps, 0);
}

// The inner routine grows the routine list while the outer one waits on it.
Routine innerStarter(Recorder* host, int count, bool* died, int* steps) {
    for (int i = 0; i < count; ++i)
        host->startRoutine(forever(died, steps));
    co_await nextFrame();
    // This second batch starts in the middle of a resume pass and gets its first step only on the
    // next frame.
    for (int i = 0; i < count; ++i)
        host->startRoutine(forever(died, steps));
    co_await nextFrame();
}

Routine outerOfStarter(Recorder* host, const Engine* engine, int64_t* endedAt, bool* died, int* steps) {
    co_await innerStarter(host, 100, died, steps);
    *endedAt = engine->time().frameCount();
}

TEST_F(RoutineTest, ANestedRoutineThatStartsRoutinesGoesOnWhereItWas) {
    int64_t endedAt = NEVER;
    host->startRoutine(outerOfStarter(host, &engine, &endedAt, &died, &steps));
    engine.tick(0.1);
    EXPECT_EQ(steps, 100);
    engine.tick(0.1);
    EXPECT_EQ(endedAt, 2);
    // Frame 1 steps the first 100 routines; frame 2 steps both batches, adding 200.
    EXPECT_EQ(steps, 300);
}

TEST_F(RoutineTest, AConditionThatStartsRoutinesIsKeptUntilItHolds) {
    int checks = 0;
    int64_t resumedAt = NEVER;
    host->startRoutine(resumeAfter(waitUntil([&] {
                                       // The first check happens at the start and the second on
                                       // frame 1, where the list grows while this condition is
                                       // being evaluated. The third, on frame 2, holds.
                                       if (++checks == 2) {
                                           for (int i = 0; i < 200; ++i)
                                               host->startRoutine(forever(&died, &steps));
                                       }
                                       return checks >= 3;
                                   }),
                                   &engine, &resumedAt));
    engine.tick(0.1);
    EXPECT_EQ(resumedAt, NEVER);
    EXPECT_EQ(steps, 0);
    engine.tick(0.1);
    EXPECT_EQ(resumedAt, 2);
    EXPECT_EQ(steps, 200);
}

// The condition is the routine's own code: stopping its routine from inside it must not free it
// while it runs (the sanitizer build sees the read below otherwise).
TEST_F(RoutineTest, AConditionThatDestroysItsOwnObjectEndsTheRoutineAfterTheCheck) {
    int checks = 0;
    std::string seen;
    int64_t resumedAt = NEVER;
    // The text is long so that the captured string keeps its characters in separate memory, where
    // a read after the closure was freed can be detected.
    host->startRoutine(resumeAfter(waitUntil([&, text = std::string("read after the destroy, long enough")] {
                                       if (++checks == 1)
                                           return false;
                                       engine.destroy(obj);
                                       seen = text;
                                       // Although the condition now holds, the routine is not
                                       // resumed, because its object was destroyed during the
                                       // check.
                                       return true;
                                   }),
                                   &engine, &resumedAt));
    engine.tick(0.1);
    engine.tick(0.1);
    EXPECT_EQ(checks, 2);
    EXPECT_EQ(seen, "read after the destroy, long enough");
    EXPECT_EQ(resumedAt, NEVER);
}

Routine throwsInside(bool* died) {
    DeathFlag guard{died};
    co_await nextFrame();
    throw std::runtime_error("inner failed");
}

Routine awaitsAThrower(bool* died, bool* outerDied, int* steps) {
    DeathFlag guard{outerDied};
    // The exception comes out of this await, so neither step below is reached and unwinding sets
    // the outer flag as well.
    co_await throwsInside(died);
    ++*steps;
    co_await nextFrame();
    ++*steps;
}

TEST_F(RoutineTest, AnExceptionInANestedRoutineEndsTheWholeChain) {
    ScopedMemoryLog log;
    host->startRoutine(awaitsAThrower(&died, &diedB, &steps));
    engine.tick(0.1);
    EXPECT_EQ(steps, 0) << "the outer routine does not go on";
    EXPECT_TRUE(died);
    EXPECT_TRUE(diedB);
    engine.tick(0.1);
    EXPECT_EQ(steps, 0);
    // Logged once for the whole chain, not once per nested routine.
    EXPECT_EQ(log->count("Routine failed: inner failed"), 1u) << log->text();
}

Routine throwsLater() {
    co_await nextFrame();
    throw std::runtime_error("bad reply");
}

TEST_F(RoutineTest, EscapingExceptionIsLoggedAndEndsTheRoutine) {
    ScopedMemoryLog log;
    host->startRoutine(throwsLater());
    engine.tick(0.1);
    engine.tick(0.1);
    // Still one entry after the second tick, so the failed routine was not resumed again.
    EXPECT_EQ(log->count("Routine failed: bad reply"), 1u) << log->text();
}

TEST_F(RoutineTest, StartOnAnInactiveObjectIsRefused) {
    ScopedMemoryLog log;
    obj->setActive(false);
    // An id of 0 reports that no routine was started.
    EXPECT_EQ(host->startRoutine(forever(&died, &steps)), 0u);
    obj->setActive(true);
    engine.tick(0.1);
    EXPECT_EQ(steps, 0) << "a refused routine never runs, not even after reactivation";
    EXPECT_TRUE(log->contains("startRoutine: host is not active"));
}

struct FlagPending : Pending {
    bool flag = false;
    bool done() const override { return flag; }
};

TEST_F(RoutineTest, PollHookRunsRightBeforeRoutinesResume) {
    auto pending = std::make_shared<FlagPending>();
    int64_t resumedAt = NEVER;
    host->startRoutine(resumeAfter(waitFor(pending), &engine, &resumedAt));
    int polls = 0;
    const int hook = engine.addPollHook([&] {
        // Runs once per tick, so the flag is set on frame 2, and the waiting routine must notice
        // it on that same frame.
        if (++polls == 2)
            pending->flag = true;
    });
    engine.tick(0.1);
    engine.tick(0.1);
    EXPECT_EQ(resumedAt, 2) << "a request the poll completes is seen in the same frame";
    engine.removePollHook(hook);
    engine.tick(0.1);
    EXPECT_EQ(polls, 2);
}

// A hook that removes itself reads its own capture afterwards (the sanitizer build sees a freed
// closure); one that adds a hook moves the list under the running one.
TEST_F(RoutineTest, PollHooksMayAddAndRemoveHooksWhileTheyRun) {
    std::vector<std::string> calls;
    // Captured by reference, since the id is known only after addPollHook has returned, before the
    // first tick runs the hook.
    int self = 0;
    self = engine.addPollHook([&, name = std::string("removes itself, then reads this")] {
        engine.removePollHook(self);
        calls.push_back(name);
    });
    engine.addPollHook([&] {
        // True only on the first tick, right after the first hook has made its entry; later the
        // size is at least 21, so no further hooks are added.
        if (calls.size() == 1) {
            for (int i = 0; i < 20; ++i)
                engine.addPollHook([&] { calls.push_back("added"); });
        }
    });
    engine.tick(0.1);
    ASSERT_EQ(calls.size(), 21u) << "hooks added during the run also run in it";
    EXPECT_EQ(calls[0], "removes itself, then reads this");
    engine.tick(0.1);
    // The second tick adds 20 entries, one from each added hook, to the 21 already there.
    EXPECT_EQ(calls.size(), 41u) << "the removed hook stays removed";
}

}  // namespace
}  // namespace wf
