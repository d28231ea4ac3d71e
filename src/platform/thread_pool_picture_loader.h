#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/picture_loader.h"

namespace wf {

class ImageDecoder;

// A few worker threads that read and decode the queued files. The decoder must be safe to call
// from several threads at once (stb_image is: it keeps no state between calls).
class ThreadPoolPictureLoader final : public PictureLoader {
  public:
    explicit ThreadPoolPictureLoader(const ImageDecoder& decoder, int threads = 2);
    // Waits for the job each worker is on, drops the queued ones.
    ~ThreadPoolPictureLoader() override;
    ThreadPoolPictureLoader(const ThreadPoolPictureLoader&) = delete;
    ThreadPoolPictureLoader& operator=(const ThreadPoolPictureLoader&) = delete;

    void request(std::string path) override;
    std::vector<LoadedPicture> takeFinished() override;

    // True once every queued file is finished (ready for takeFinished), false if `guard` ran out
    // first. For tests and benchmarks, which must know when the hand-over has something to hand.
    bool waitUntilIdle(std::chrono::milliseconds guard);

  private:
    void work();

    const ImageDecoder& m_decoder;
    std::mutex m_mutex;
    std::condition_variable m_wake;  // a job was queued, or stop
    std::condition_variable m_idle;  // a job finished
    std::deque<std::string> m_queue;
    std::vector<LoadedPicture> m_finished;
    int m_busy = 0;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

}  // namespace wf
