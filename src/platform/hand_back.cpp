/*
 * Carries the ends of jobs from worker threads to the main thread through two stores: an inbox
 * guarded by a mutex, and a main-thread table of callbacks kept per source and ordered by job id.
 * Submitting enters the callback in the table, counts the job as outstanding and returns a ticket
 * for the worker. The ticket posts once, as run or as dropped, and a drain matches the posts to
 * the table and runs callbacks from the front of each source. Through a ticket, workers handle
 * only ids and a flag, not the callbacks.
 */
#include "platform/hand_back.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/main_thread.h"

namespace wf {

// The only part the workers touch.
struct HandBack::Inbox {
    struct Posted {
        std::uint64_t source = 0;
        std::uint64_t job = 0;
        bool ran = false;
    };
    mutable std::mutex mutex;
    mutable std::condition_variable settled;
    std::vector<Posted> posted;
    // Per live source, the tickets that have not posted yet.
    std::map<std::uint64_t, std::size_t> outstanding;
};

// The main thread's part: what each source waits for, in submission order (job ids only grow).
struct HandBack::Core {
    struct Pending {
        JobOwner owner;
        std::function<void()> done;
        bool ran = false;
    };
    // Shared with the tickets, so a worker can still post after the Core itself has gone.
    std::shared_ptr<Inbox> inbox = std::make_shared<Inbox>();
    std::map<std::uint64_t, std::map<std::uint64_t, Pending>> sources;
    std::uint64_t nextSource = 1;
    std::uint64_t nextJob = 1;
};

HandBack::HandBack() : m_core(std::make_shared<Core>()) {}

HandBack::~HandBack() {
    // Sources may outlive it; what they still wait for is never run.
    for (auto& [id, jobs] : m_core->sources)
        jobs.clear();
}

HandBack& HandBack::program() {
    static HandBack handBack;
    return handBack;
}

void HandBack::drain() {
    WF_ASSERT_MAIN_THREAD();
    Core& core = *m_core;
    std::vector<Inbox::Posted> posted;
    {
        std::lock_guard lock(core.inbox->mutex);
        // Taken out in one swap so that the mutex is free while the ends run: an end that submits
        // a job locks it again.
        posted.swap(core.inbox->posted);
    }
    for (const Inbox::Posted& p : posted) {
        const auto source = core.sources.find(p.source);
        // A post may come after its source has ended or its job was erased because the owner had
        // gone; it is then ignored.
        if (source == core.sources.end())
            continue;
        const auto job = source->second.find(p.job);
        if (job == source->second.end())
            continue;
        if (p.ran)
            job->second.ran = true;
        else
            source->second.erase(job);
    }
    // Every source with something waiting, also those that posted nothing this time: an owner at
    // the front may have gone since.
    std::vector<std::uint64_t> sourceIds;
    // The ids are copied because an end may make or end a source, which could invalidate an
    // iterator over the map.
    for (const auto& [id, jobs] : core.sources)
        if (!jobs.empty())
            sourceIds.push_back(id);

    for (const std::uint64_t id : sourceIds) {
        while (true) {
            // Looked up afresh each time: an end may submit more work, or make or end a source.
            const auto source = core.sources.find(id);
            if (source == core.sources.end() || source->second.empty())
                break;
            const auto front = source->second.begin();
            if (!front->second.owner.alive()) {
                source->second.erase(front);
                continue;
            }
            // With jobs 4, 5 and 6 waiting and only 5 and 6 posted as run, nothing runs yet. Once
            // 4 posts as run, one drain runs all three; if its ticket was dropped, 4 is erased
            // above and 5 and 6 run.
            if (!front->second.ran)
                break;
            // Moved out and erased before the call, since the end may destroy its own source and
            // with it this entry.
            std::function<void()> done = std::move(front->second.done);
            source->second.erase(front);
            if (done)
                done();
        }
    }
}

HandBack::Ticket::Ticket(std::shared_ptr<Inbox> inbox, std::uint64_t source, std::uint64_t job)
    : m_inbox(std::move(inbox)), m_source(source), m_job(job) {}

HandBack::Ticket::Ticket(Ticket&& other) noexcept
    : m_inbox(std::move(other.m_inbox)), m_source(other.m_source), m_job(other.m_job) {}

HandBack::Ticket& HandBack::Ticket::operator=(Ticket&& other) noexcept {
    if (this != &other) {
        // The job held so far counts as dropped; otherwise it would stay outstanding and block the
        // jobs behind it.
        post(false);
        m_inbox = std::move(other.m_inbox);
        m_source = other.m_source;
        m_job = other.m_job;
    }
    return *this;
}

HandBack::Ticket::~Ticket() {
    post(false);
}

void HandBack::Ticket::ran() {
    post(true);
}

void HandBack::Ticket::post(bool ran) {
    // The inbox pointer doubles as the "not posted yet" mark: it is empty after the first post or
    // a move, so the destructor's post(false) after ran() does nothing.
    if (!m_inbox)
        return;
    {
        std::lock_guard lock(m_inbox->mutex);
        m_inbox->posted.push_back({m_source, m_job, ran});
        // Same lock as the push, so whoever sees a count of zero also finds the posts in the
        // inbox. The entry is missing once the source has ended.
        if (const auto waiting = m_inbox->outstanding.find(m_source);
            waiting != m_inbox->outstanding.end() && waiting->second > 0)
            --waiting->second;
    }
    m_inbox->settled.notify_all();
    m_inbox.reset();
}

HandBack::Source::Source(HandBack& handBack) : m_core(handBack.m_core), m_id(m_core->nextSource++) {
    WF_ASSERT_MAIN_THREAD();
    m_core->sources[m_id];
    std::lock_guard lock(m_core->inbox->mutex);
    m_core->inbox->outstanding[m_id] = 0;
}

HandBack::Source::~Source() {
    WF_ASSERT_MAIN_THREAD();
    m_core->sources.erase(m_id);
    std::lock_guard lock(m_core->inbox->mutex);
    m_core->inbox->outstanding.erase(m_id);
}

HandBack::Ticket HandBack::Source::submit(JobOwner owner, std::function<void()> done) {
    WF_ASSERT_MAIN_THREAD();
    const std::uint64_t job = m_core->nextJob++;
    m_core->sources[m_id].emplace(job, Core::Pending{std::move(owner), std::move(done)});
    {
        // Counted before the ticket exists, so its post finds something to take off.
        std::lock_guard lock(m_core->inbox->mutex);
        ++m_core->inbox->outstanding[m_id];
    }
    return Ticket(m_core->inbox, m_id, job);
}

bool HandBack::Source::waitUntilSettled(double seconds) const {
    const Inbox& inbox = *m_core->inbox;
    std::unique_lock lock(inbox.mutex);
    // Negative seconds count as zero, which just checks the present state. This runs no ends; a
    // drain must follow.
    return inbox.settled.wait_for(lock, std::chrono::duration<double>(std::max(seconds, 0.0)), [&] {
        const auto waiting = inbox.outstanding.find(m_id);
        return waiting == inbox.outstanding.end() || waiting->second == 0;
    });
}

}  // namespace wf
