/*
 * Runs queued jobs on worker threads and reports their ends to the hand-back. run() takes a ticket
 * from m_source and queues it with the work; a worker in loop() takes the oldest job, runs it and
 * then signals through the ticket. m_mutex guards the queue and the stop flag, and m_wake tells
 * sleeping workers that one of them changed.
 */
#include "platform/thread_background_work.h"

#include <utility>

#include "engine/main_thread.h"
#include "platform/thread_name.h"

namespace wf {

ThreadBackgroundWork::ThreadBackgroundWork(int threads, HandBack& handBack, const char* name)
    : m_source(handBack) {
    for (int i = 0; i < (threads < 1 ? 1 : threads); ++i)
        m_threads.emplace_back([this, name] { loop(name); });
}

ThreadBackgroundWork::~ThreadBackgroundWork() {
    // Declared outside the lock, so jobs that never started are destroyed after the joins, with
    // m_mutex free.
    std::deque<Job> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        dropped.swap(m_queue);
    }
    m_wake.notify_all();
    for (auto& thread : m_threads)
        thread.join();
}

void ThreadBackgroundWork::run(JobOwner owner, std::function<void()> work, std::function<void()> done) {
    WF_ASSERT_MAIN_THREAD();
    HandBack::Ticket ticket = m_source.submit(std::move(owner), std::move(done));
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back({std::move(work), std::move(ticket)});
    }
    m_wake.notify_one();
}

bool ThreadBackgroundWork::waitUntilIdle(std::chrono::milliseconds guard) {
    return m_source.waitUntilSettled(std::chrono::duration<double>(guard).count());
}

void ThreadBackgroundWork::loop(const char* name) {
    nameThisThread(name);
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop)
            return;
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        // Work runs unlocked, so run() and the other workers can reach the queue meanwhile.
        lock.unlock();
        if (job.work)
            job.work();
        job.work = nullptr;  // what the work held goes here, off the main thread
        job.ticket.ran();
        lock.lock();
    }
}

}  // namespace wf
