#include "engine/routine.h"

#include <exception>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"

namespace wf {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (p.parent && !p.root->failed) {
        p.root->leaf = p.parent;
        return p.parent;
    }
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    root->failed = true;
    try {
        throw;
    } catch (const std::exception& e) {
        Log::error(std::string("Routine failed: ") + e.what());
    } catch (...) {
        Log::error("Routine failed");
    }
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (m_handle)
            m_handle.destroy();
        m_handle = std::exchange(other.m_handle, {});
    }
    return *this;
}

Routine::~Routine() {
    if (m_handle)
        m_handle.destroy();
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle awaiting) noexcept {
    promise_type& p = child.promise();
    p.root = awaiting.promise().root;
    p.parent = awaiting;
    p.root->leaf = child;
    return child;
}

bool WaitAwaiter::await_ready() const {
    switch (wait.kind) {
        case RoutineWait::Kind::Predicate:
            return !wait.predicate || wait.predicate();
        case RoutineWait::Kind::Pending:
            return !wait.pending || wait.pending->done();
        default:
            return false;
    }
}

void WaitAwaiter::await_suspend(Routine::Handle h) {
    Routine::promise_type& root = *h.promise().root;
    root.wait.kind = wait.kind;
    if (wait.predicate)
        root.wait.predicate = std::move(wait.predicate);
    if (wait.pending)
        root.wait.pending = std::move(wait.pending);
    if (Engine* engine = root.engine) {
        const Time& time = engine->time();
        root.wait.afterFrame = time.frameCount();
        if (root.wait.kind == RoutineWait::Kind::FrameTime)
            root.wait.until = time.time() + amount;
        if (root.wait.kind == RoutineWait::Kind::Realtime)
            root.wait.until = time.realtimeSinceStartup() + amount;
    }
}

WaitAwaiter nextFrame() {
    return {RoutineWait{RoutineWait::Kind::NextFrame}};
}

WaitAwaiter waitSeconds(float seconds) {
    return {RoutineWait{RoutineWait::Kind::FrameTime}, seconds};
}

WaitAwaiter waitRealtime(double seconds) {
    return {RoutineWait{RoutineWait::Kind::Realtime}, seconds};
}

WaitAwaiter waitUntil(std::function<bool()> predicate) {
    RoutineWait w{RoutineWait::Kind::Predicate};
    w.predicate = std::move(predicate);
    return {std::move(w)};
}

WaitAwaiter waitFor(std::shared_ptr<Pending> pending) {
    RoutineWait w{RoutineWait::Kind::Pending};
    w.pending = std::move(pending);
    return {std::move(w)};
}

}  // namespace wf
