#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace wf {

// Lets injected delays and throttled transfers sleep on worker threads, yet end at once when the
// server stops, so stopping never waits for a long fault to play out.
class StopSignal {
  public:
    // False when the server stopped before the time was up.
    bool waitFor(std::chrono::milliseconds duration) {
        std::unique_lock lock(m_mutex);
        return !m_cv.wait_for(lock, duration, [this] { return m_stopped; });
    }
    void trigger() {
        {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_cv.notify_all();
    }
    bool stopped() {
        std::lock_guard lock(m_mutex);
        return m_stopped;
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_stopped = false;
};

}  // namespace wf
