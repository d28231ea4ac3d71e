#include "engine/routine.h"

#include <exception>
#include <string>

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

void PredicateAwaiter::await_suspend(Routine::Handle h) {
    Routine::promise_type& root = *h.promise().root;
    if (!root.condition)
        root.condition = std::make_unique<RoutineCondition>();
    root.condition->predicate = std::move(predicate);
    root.suspendOn(RoutineWait::Kind::Predicate);
}

void PendingAwaiter::await_suspend(Routine::Handle h) {
    Routine::promise_type& root = *h.promise().root;
    if (!root.condition)
        root.condition = std::make_unique<RoutineCondition>();
    root.condition->pending = std::move(pending);
    root.suspendOn(RoutineWait::Kind::Pending);
}

PredicateAwaiter waitUntil(std::function<bool()> predicate) {
    return {std::move(predicate)};
}

PendingAwaiter waitFor(std::shared_ptr<Pending> pending) {
    return {std::move(pending)};
}

}  // namespace wf
