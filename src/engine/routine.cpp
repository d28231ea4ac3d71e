/*
 * Passes control along a chain of nested routines and records every wait in the entry of the
 * chain's root. Awaiting a child links it to its parent and jumps into it; the child's final
 * suspension jumps back. Predicate and pending awaiters store their condition in that same entry,
 * whichever routine of the chain suspended.
 */
#include "engine/routine.h"

#include <exception>
#include <string>

#include "engine/log.h"

namespace wf {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    // A failed child has already marked the entry Ended in unhandled_exception, so its parent is
    // not resumed.
    if (p.parent && !p.ended()) {
        p.resumeNext(p.parent);
        return p.parent;
    }
    // The root has returned, or a routine of the chain failed: the whole chain ends.
    p.suspendOn(RoutineWait::Kind::Ended);
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    // Must come before final suspension, which reads this mark; the rethrow below serves only to
    // get at the message.
    suspendOn(RoutineWait::Kind::Ended);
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
        // Emptying `other` leaves the frame one owner, so it is destroyed once.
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
    // Parents start before their children, so the awaiting routine's root is already the chain's
    // outermost one.
    p.root = awaiting.promise().root;
    p.parent = awaiting;
    p.resumeNext(child);
    return child;
}

namespace {

RoutineCondition* conditionOf(Routine::Handle h) {
    RoutineWait* slot = h.promise().root->waitSlot;
    if (!slot)
        return nullptr;
    if (!slot->condition)
        slot->condition = std::make_unique<RoutineCondition>();
    return slot->condition.get();
}

}  // namespace

void PredicateAwaiter::await_suspend(Routine::Handle h) {
    if (RoutineCondition* condition = conditionOf(h))
        condition->predicate = std::move(predicate);
    h.promise().suspendOn(RoutineWait::Kind::Predicate);
}

void PendingAwaiter::await_suspend(Routine::Handle h) {
    if (RoutineCondition* condition = conditionOf(h))
        condition->pending = std::move(pending);
    h.promise().suspendOn(RoutineWait::Kind::Pending);
}

PredicateAwaiter waitUntil(std::function<bool()> predicate) {
    return {std::move(predicate)};
}

PendingAwaiter waitFor(std::shared_ptr<Pending> pending) {
    return {std::move(pending)};
}

}  // namespace wf
