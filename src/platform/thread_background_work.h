#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/background_work.h"

namespace wf {

// Worker threads that take the queued work in order, one piece each at a time: one thread runs
// the pieces one after the other; with more, pieces run side by side and may end in another order.
class ThreadBackgroundWork final : public BackgroundWork {
  public:
    explicit ThreadBackgroundWork(int threads = 1);
    // Waits for the work under way; queued work and the `done` of finished work are dropped.
    ~ThreadBackgroundWork() override;
    ThreadBackgroundWork(const ThreadBackgroundWork&) = delete;
    ThreadBackgroundWork& operator=(const ThreadBackgroundWork&) = delete;

    void run(std::function<void()> work, std::function<void()> done) override;
    void poll() override;

    // True once every queued work has returned (its `done` waits for poll), false if `guard` ran
    // out first. For tests, which must know when a poll has something to run.
    bool waitUntilIdle(std::chrono::milliseconds guard);

  private:
    struct Job {
        std::function<void()> work;
        std::function<void()> done;
    };
    void loop();

    std::mutex m_mutex;
    std::condition_variable m_wake;  // work was queued, or stop
    std::condition_variable m_idle;  // work returned
    std::deque<Job> m_queue;
    std::vector<std::function<void()>> m_finished;
    int m_busy = 0;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

}  // namespace wf
