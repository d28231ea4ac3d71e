#include "platform/background_commit.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "engine/main_thread.h"
#include "platform/thread_name.h"

namespace wf {

struct BackgroundCommit::Job {
    enum class State { Queued, Running, Done };

    // A file's commit, or else `change`.
    std::unique_ptr<AtomicFileWriter> writer;
    AtomicFileWriter::Existing existing;
    std::function<Result<>()> change;
    // Written under the thread's mutex; read without it by a poll, which must never wait for the
    // disk thread to be scheduled.
    std::atomic<State> state = State::Queued;
    Result<> outcome;
    // Posted once the commit has finished, when the main thread has asked for its end; dropped
    // with a job that never ran.
    std::optional<HandBack::Ticket> ticket;
};

namespace {

using Job = BackgroundCommit::Job;

// The one thread that commits in the background, for the whole program. Jobs still queued when
// the program ends are committed before it exits: their data is complete.
class DiskThread {
  public:
    static DiskThread& instance() {
        static DiskThread thread;
        return thread;
    }
    ~DiskThread() {
        {
            std::lock_guard lock(mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    DiskThread(const DiskThread&) = delete;
    DiskThread& operator=(const DiskThread&) = delete;

    void queue(std::shared_ptr<Job> job) {
        {
            std::lock_guard lock(mutex);
            m_queue.push_back(std::move(job));
        }
        m_wake.notify_one();
    }
    // Takes a job that has not started out of the queue; false when it has.
    bool unqueue(const Job& job) {
        const auto found = std::find_if(m_queue.begin(), m_queue.end(),
                                        [&](const auto& queued) { return queued.get() == &job; });
        if (found == m_queue.end())
            return false;
        m_queue.erase(found);
        return true;
    }

    // Guards every job's state and the queue.
    std::mutex mutex;
    // A job has finished.
    std::condition_variable finished;
    // A job taken from the queue has not finished yet.
    bool running = false;

    bool idle() const { return m_queue.empty() && !running; }

  private:
    DiskThread() : m_thread([this] { work(); }) {}

    void work() {
        nameThisThread("wf-disk");
        std::unique_lock lock(mutex);
        while (true) {
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            const std::shared_ptr<Job> job = std::move(m_queue.front());
            m_queue.pop_front();
            running = true;
            job->state.store(Job::State::Running, std::memory_order_relaxed);
            lock.unlock();
            Result<> outcome = job->writer ? job->writer->commit(job->existing) : job->change();
            lock.lock();
            job->outcome = std::move(outcome);
            job->state.store(Job::State::Done, std::memory_order_release);
            if (job->ticket)
                job->ticket->ran();
            running = false;
            finished.notify_all();
        }
    }

    std::condition_variable m_wake;  // a job was queued, or stop
    std::deque<std::shared_ptr<Job>> m_queue;
    bool m_stop = false;
    std::thread m_thread;  // last, so that it starts once the rest is made
};

// The disk thread's way back to the main thread, made there when the first end is asked for.
HandBack::Source& diskSource() {
    static HandBack::Source source;
    return source;
}

}  // namespace

BackgroundCommit::BackgroundCommit(std::unique_ptr<AtomicFileWriter> writer,
                                   AtomicFileWriter::Existing existing)
    : m_job(std::make_shared<Job>()) {
    m_job->writer = std::move(writer);
    m_job->existing = existing;
    DiskThread::instance().queue(m_job);
}

BackgroundCommit::BackgroundCommit(std::function<Result<>()> change) : m_job(std::make_shared<Job>()) {
    m_job->change = std::move(change);
    DiskThread::instance().queue(m_job);
}

void BackgroundCommit::whenFinished(std::function<void(const Result<>&)> ended) {
    WF_ASSERT_MAIN_THREAD();
    m_ended = std::move(ended);
    if (m_handedBack) {
        handedBack();
        return;
    }
    if (std::exchange(m_askedForEnd, true))
        return;
    // Asked for here, not when made: a commit may be made on a worker (the inflating thread).
    HandBack::Ticket ticket = diskSource().submit(m_lifetime, [this] { handedBack(); });
    DiskThread& thread = DiskThread::instance();
    std::lock_guard lock(thread.mutex);
    if (m_job->state == Job::State::Done)
        ticket.ran();
    else
        m_job->ticket.emplace(std::move(ticket));
}

void BackgroundCommit::handedBack() {
    m_handedBack = true;
    // Taken out first: an end may destroy this commit.
    std::function<void(const Result<>&)> ended = std::exchange(m_ended, {});
    const Result<> outcome = m_job->outcome;
    if (ended)
        ended(outcome);
}

BackgroundCommit::~BackgroundCommit() {
    if (finished())
        return;
    DiskThread& thread = DiskThread::instance();
    std::unique_lock lock(thread.mutex);
    if (m_job->state == Job::State::Queued && thread.unqueue(*m_job)) {
        if (m_job->writer)
            m_job->writer->discard();
        return;
    }
    thread.finished.wait(lock, [this] { return m_job->state == Job::State::Done; });
}

bool BackgroundCommit::finished() const {
    return m_job->state.load(std::memory_order_acquire) == Job::State::Done;
}

bool BackgroundCommit::waitFinished(double seconds) const {
    if (finished())
        return true;
    DiskThread& thread = DiskThread::instance();
    std::unique_lock lock(thread.mutex);
    return thread.finished.wait_for(lock, std::chrono::duration<double>(std::max(seconds, 0.0)),
                                    [this] { return m_job->state == Job::State::Done; });
}

bool BackgroundCommit::waitAllFinished(double seconds) {
    DiskThread& thread = DiskThread::instance();
    std::unique_lock lock(thread.mutex);
    return thread.finished.wait_for(lock, std::chrono::duration<double>(std::max(seconds, 0.0)),
                                    [&thread] { return thread.idle(); });
}

const Result<>& BackgroundCommit::outcome() const {
    return m_job->outcome;
}

Result<std::unique_ptr<BackgroundCommit>> commitInBackground(const std::filesystem::path& target,
                                                             std::string_view content) {
    auto writer = std::make_unique<AtomicFileWriter>();
    if (Result<> opened = writer->open(target); !opened)
        return opened.failure();
    if (Result<> written = writer->write(content); !written)
        return written.failure();
    return std::make_unique<BackgroundCommit>(std::move(writer), AtomicFileWriter::Existing::Replace);
}

}  // namespace wf
