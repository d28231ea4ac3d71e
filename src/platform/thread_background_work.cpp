#include "platform/thread_background_work.h"

#include <utility>

#include "engine/main_thread.h"

namespace wf {

ThreadBackgroundWork::ThreadBackgroundWork(int threads) {
    for (int i = 0; i < (threads < 1 ? 1 : threads); ++i)
        m_threads.emplace_back([this] { loop(); });
}

ThreadBackgroundWork::~ThreadBackgroundWork() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    for (auto& thread : m_threads)
        thread.join();
}

void ThreadBackgroundWork::run(std::function<void()> work, std::function<void()> done) {
    WF_ASSERT_MAIN_THREAD();
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back({std::move(work), std::move(done)});
    }
    m_wake.notify_one();
}

void ThreadBackgroundWork::poll() {
    WF_ASSERT_MAIN_THREAD();
    std::vector<std::function<void()>> finished;
    {
        std::lock_guard lock(m_mutex);
        finished.swap(m_finished);
    }
    // Outside the lock: a `done` may queue more work.
    for (auto& done : finished) {
        if (done)
            done();
    }
}

bool ThreadBackgroundWork::waitUntilIdle(std::chrono::milliseconds guard) {
    std::unique_lock lock(m_mutex);
    return m_idle.wait_for(lock, guard, [this] { return m_queue.empty() && m_busy == 0; });
}

void ThreadBackgroundWork::loop() {
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop)
            return;
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        ++m_busy;
        lock.unlock();
        if (job.work)
            job.work();
        job.work = nullptr;  // what the work held goes here, off the main thread
        lock.lock();
        m_finished.push_back(std::move(job.done));
        --m_busy;
        m_idle.notify_all();
    }
}

}  // namespace wf
