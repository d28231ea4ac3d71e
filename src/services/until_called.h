#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/main_thread.h"
#include "engine/result.h"
#include "engine/routine.h"
#include "platform/background_commit.h"
#include "services/callbacks.h"

namespace wf {

// Awaits, inside a routine, an operation that reports through a callback (a frame-spread unpack or
// removal, a worker's end): `start` runs at once and is handed the callback to give the operation;
// the routine goes on with the value of its first call, from step 4 of that frame or the next.
// A call after the routine has gone writes into a slot nobody reads any more.
template <typename T>
class UntilCalled {
  public:
    using Report = std::function<void(T value)>;
    explicit UntilCalled(std::function<void(Report)> start) : m_start(std::move(start)) {}

    bool await_ready() {
        m_slot = std::make_shared<std::optional<T>>();
        m_start([slot = std::weak_ptr<std::optional<T>>(m_slot)](T value) {
            // A worker's end reaches a routine through the hand-back, never from its own thread.
            WF_ASSERT_MAIN_THREAD();
            if (const std::shared_ptr<std::optional<T>> s = slot.lock(); s && !s->has_value())
                s->emplace(std::move(value));
        });
        return m_slot->has_value();
    }
    void await_suspend(Routine::Handle h) {
        waitUntil([slot = m_slot] { return slot->has_value(); }).await_suspend(h);
    }
    T await_resume() { return std::move(**m_slot); }

  private:
    std::function<void(Report)> m_start;
    std::shared_ptr<std::optional<T>> m_slot;
};

// An operation with a completion and an error callback, as Result<>.
inline UntilCalled<Result<>> untilDone(std::function<void(Callback done, TextCallback failed)> start) {
    return UntilCalled<Result<>>([start = std::move(start)](UntilCalled<Result<>>::Report report) {
        start([report] { report(Result<>()); }, [report](const std::string& error) { report(Error{error}); });
    });
}

// An operation that answers with a text or an error text, as Result<std::string>.
inline UntilCalled<Result<std::string>> untilAnswered(
    std::function<void(TextCallback answered, TextCallback failed)> start) {
    using Awaited = UntilCalled<Result<std::string>>;
    return Awaited([start = std::move(start)](Awaited::Report report) {
        start([report](const std::string& text) { report(Result<std::string>(text)); },
              [report](const std::string& error) { report(Error{error}); });
    });
}

// A commit on the disk thread, as Result<>: the routine goes on once the hand-back has brought
// its end, at the start of a frame.
inline UntilCalled<Result<>> untilCommitted(BackgroundCommit& commit) {
    return UntilCalled<Result<>>([&commit](UntilCalled<Result<>>::Report report) {
        commit.whenFinished([report](const Result<>& committed) { report(committed); });
    });
}

}  // namespace wf
