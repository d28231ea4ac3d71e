#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace wf {

// Something a routine can wait for; the platform HTTP client implements it for a request.
struct Pending {
    virtual ~Pending() = default;
    virtual bool done() const = 0;
};

// The condition of a predicate or pending wait: the only waits that own anything.
struct RoutineCondition {
    std::function<bool()> predicate;
    std::shared_ptr<Pending> pending;
};

// What a suspended routine waits for. Every suspension lasts at least until step 4 of the next
// frame; from then on the condition is checked once per frame at step 4. The Engine keeps each
// routine's wait in one contiguous list and scans that, not the coroutine frames: an awaiter writes
// the kind (and for a timed wait its amount) straight into the routine's entry, and the Engine,
// once the routine has suspended, turns the amount into a deadline. The entry also names the
// coroutine to resume (the innermost one of a nested chain), so a resume reads no coroutine frame
// before it jumps into one, and holds a predicate or pending wait's condition, so the coroutine
// frames own nothing that needs destroying.
struct RoutineWait {
    // NextFrame is what the Engine writes before each resume: an awaiter that writes nothing waits
    // for the next frame. Ended: the routine returned or failed.
    enum class Kind : uint8_t { NextFrame, FrameTime, Realtime, Predicate, Pending, Ended };
    Kind kind = Kind::NextFrame;
    double until = 0;                             // frame time or real time, by kind
    std::coroutine_handle<> leaf;                 // the innermost running routine of the chain
    std::unique_ptr<RoutineCondition> condition;  // for predicate and pending waits, kept for reuse
};

// A C++20 coroutine run by the Engine for a Behaviour (`Behaviour::startRoutine`). Its body starts
// at once inside startRoutine and runs to its first suspension. Awaitables:
//   co_await nextFrame();            resumes at step 4 of the next frame
//   co_await waitSeconds(s);         first frame whose frame time >= suspension frame time + s
//   co_await waitRealtime(s);        first frame whose real time >= suspension real time + s
//   co_await waitUntil(pred);        no suspension if pred() already holds, else first frame it does
//   co_await waitFor(pending);       the same with pending->done()
//   co_await otherRoutine();         runs the nested routine to its end, then continues
// A routine is destroyed (its locals too) when it ends, when its behaviour is destroyed, and when
// its object stops being active in the hierarchy. An escaping exception is logged and ends the
// routine. Time comparisons allow 1e-6 s so that summed steps (10 x 0.1) reach a whole second.
class Routine {
  public:
    struct promise_type {
        promise_type* root = this;
        std::coroutine_handle<promise_type> parent;  // the routine awaiting this one
        RoutineWait* waitSlot = nullptr;             // on the root: its entry's wait, set by the Engine

        void suspendOn(RoutineWait::Kind kind, double amount = 0) noexcept {
            if (RoutineWait* slot = root->waitSlot) {
                slot->kind = kind;
                slot->until = amount;
            }
        }
        bool ended() const noexcept {
            return root->waitSlot && root->waitSlot->kind == RoutineWait::Kind::Ended;
        }
        void resumeNext(std::coroutine_handle<> leaf) noexcept {
            if (RoutineWait* slot = root->waitSlot)
                slot->leaf = leaf;
        }

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool valid() const { return static_cast<bool>(m_handle); }
    // Hands the coroutine frame over to the caller (the Engine's scheduler).
    Handle release() { return std::exchange(m_handle, {}); }

    // Awaiting a routine runs it nested inside the awaiting one.
    struct NestedAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle awaiting) noexcept;
        void await_resume() const noexcept {}
    };
    NestedAwaiter operator co_await() && noexcept { return {m_handle}; }

  private:
    explicit Routine(Handle h) : m_handle(h) {}
    Handle m_handle;
};

// The awaitables record what the routine waits for in its entry and suspend.
// The Engine sets a routine's wait to NextFrame before each resume: this one has nothing to write.
struct NextFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle) const noexcept {}
    void await_resume() const noexcept {}
};

struct TimedAwaiter {
    RoutineWait::Kind kind;  // FrameTime or Realtime
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().suspendOn(kind, seconds); }
    void await_resume() const noexcept {}
};

struct PredicateAwaiter {
    std::function<bool()> predicate;
    bool await_ready() const { return !predicate || predicate(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

struct PendingAwaiter {
    std::shared_ptr<Pending> pending;
    bool await_ready() const { return !pending || pending->done(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

inline NextFrameAwaiter nextFrame() {
    return {};
}
inline TimedAwaiter waitSeconds(float seconds) {
    return {RoutineWait::Kind::FrameTime, seconds};
}
inline TimedAwaiter waitRealtime(double seconds) {
    return {RoutineWait::Kind::Realtime, seconds};
}
PredicateAwaiter waitUntil(std::function<bool()> predicate);
PendingAwaiter waitFor(std::shared_ptr<Pending> pending);

}  // namespace wf
