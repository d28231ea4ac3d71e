#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/background_work.h"
#include "platform/hand_back.h"

namespace wf {

// Worker threads that take the queued work in order, one piece each at a time: one thread runs
// the pieces one after the other; with more, pieces run side by side and may end in another order,
// but their ends still come back in the order the pieces were queued.
class ThreadBackgroundWork final : public BackgroundWork {
  public:
    // `name` names the threads for the tools that list them; it must outlive them (a literal).
    explicit ThreadBackgroundWork(int threads = 1, HandBack& handBack = HandBack::program(),
                                  const char* name = "wf-work");
    // Waits for the work under way; queued work is dropped, and no end runs after this.
    ~ThreadBackgroundWork() override;
    ThreadBackgroundWork(const ThreadBackgroundWork&) = delete;
    ThreadBackgroundWork& operator=(const ThreadBackgroundWork&) = delete;

    void run(JobOwner owner, std::function<void()> work, std::function<void()> done) override;

    // True once every queued work has returned, so that the next drain of the hand-back runs
    // their ends; false if `guard` ran out first. For tests and benchmarks.
    bool waitUntilIdle(std::chrono::milliseconds guard);

  private:
    struct Job {
        std::function<void()> work;
        HandBack::Ticket ticket;
    };
    void loop(const char* name);

    // First, so that it goes last: the threads have stopped posting by then.
    HandBack::Source m_source;
    std::mutex m_mutex;
    std::condition_variable m_wake;  // work was queued, or stop
    std::deque<Job> m_queue;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

}  // namespace wf
