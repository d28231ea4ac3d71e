#pragma once

#include <chrono>
#include <vector>

#include "platform/hand_back.h"
#include "platform/picture_loader.h"
#include "platform/thread_background_work.h"

namespace wf {

class ImageDecoder;

// A few worker threads that read and decode the queued files. The decoder must be safe to call
// from several threads at once (stb_image is: it keeps no state between calls).
class ThreadPoolPictureLoader final : public PictureLoader {
  public:
    explicit ThreadPoolPictureLoader(const ImageDecoder& decoder, int threads = 2,
                                     HandBack& handBack = HandBack::program());

    void request(std::string path, PictureFit fit = {}) override;
    std::vector<LoadedPicture> takeFinished() override;

    // True once every queued file is decoded, so that the next drain of the hand-back hands it
    // over; false if `guard` ran out first. For tests and benchmarks.
    bool waitUntilIdle(std::chrono::milliseconds guard) { return m_workers.waitUntilIdle(guard); }

  private:
    const ImageDecoder& m_decoder;
    std::vector<LoadedPicture> m_finished;  // filled by the hand-back, emptied by takeFinished
    Lifetime m_lifetime;
    // Last, so that it goes first: waits for the decodes under way, drops the queued ones.
    ThreadBackgroundWork m_workers;
};

}  // namespace wf
