#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "engine/ref.h"

namespace wf {

// Held by an object outside the scene (a platform facility) that hands work to a worker: once it
// has gone, the ends of its jobs are dropped unrun, whatever the workers still do.
class Lifetime {
  public:
    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

  private:
    friend class JobOwner;
    std::shared_ptr<const bool> m_token = std::make_shared<const bool>(true);
};

// What the end of a job is bound to: a scene object or behaviour (gone from its destroy on), or a
// Lifetime. Asked on the main thread only.
class JobOwner {
  public:
    JobOwner(const RefBase& ref) : m_ref(ref) {}
    JobOwner(const Lifetime& lifetime) : m_lifetime(lifetime.m_token) {}
    bool alive() const { return m_ref ? !m_ref->empty() : !m_lifetime.expired(); }

  private:
    std::optional<RefBase> m_ref;
    std::weak_ptr<const bool> m_lifetime;
};

// Where worker threads hand the ends of their jobs back to the main thread. Each worker facility
// is a Source; drain(), at the start of every frame, runs each source's ends in the order its jobs
// were submitted, whatever order the workers finished them in. An end runs once, on the main
// thread, only if its owner is still there; a job whose owner has gone no longer holds back the
// ones behind it. A source that goes, or a HandBack that goes, drops the ends it has not run.
class HandBack {
  public:
    class Source;
    class Ticket;

    HandBack();
    ~HandBack();
    HandBack(const HandBack&) = delete;
    HandBack& operator=(const HandBack&) = delete;

    // The program's one, which the engine's loop drains at the start of every frame
    // (attachPollHooks); a run without frames (a test, a benchmark) drains it itself.
    static HandBack& program();

    // Runs the ends that are ready.
    void drain();

  private:
    struct Inbox;
    struct Core;
    std::shared_ptr<Core> m_core;
};

// Handed to the worker with the work: ran() says the work has ended, from any thread. A ticket
// dropped before that (queued work that is thrown away) drops the job's end.
class HandBack::Ticket {
  public:
    Ticket(Ticket&& other) noexcept;
    Ticket& operator=(Ticket&& other) noexcept;
    ~Ticket();
    void ran();

  private:
    friend class Source;
    Ticket(std::shared_ptr<Inbox> inbox, std::uint64_t source, std::uint64_t job);
    void post(bool ran);

    std::shared_ptr<Inbox> m_inbox;
    std::uint64_t m_source = 0;
    std::uint64_t m_job = 0;
};

// One worker facility's way back: its ends come back in the order their jobs were submitted.
class HandBack::Source {
  public:
    explicit Source(HandBack& handBack = HandBack::program());
    // The ends not run yet are dropped, never run later.
    ~Source();
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    // On the main thread: binds `done` to `owner`; the worker calls the ticket's ran() once the
    // work has ended, and a later drain runs `done`.
    Ticket submit(JobOwner owner, std::function<void()> done);
    // True once every job submitted so far has ended or been dropped, so that the next drain runs
    // every end that is still wanted; false if `seconds` ran out first.
    bool waitUntilSettled(double seconds) const;

  private:
    std::shared_ptr<Core> m_core;
    std::uint64_t m_id;
};

}  // namespace wf
