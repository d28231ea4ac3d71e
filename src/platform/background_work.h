#pragma once

#include <functional>

#include "platform/hand_back.h"

namespace wf {

// Work that would stall a frame (reading a catalogue of thousands of readers) done away from the
// main thread. The work must be self-contained: it shares only what it owns with its `done`, and
// touches nothing the main thread uses. Called on the main thread.
class BackgroundWork {
  public:
    virtual ~BackgroundWork() = default;
    // Queues `work`; once it has returned, `done` runs on the main thread at the start of a later
    // frame (HandBack), in the order the works were queued, unless `owner` has gone by then.
    virtual void run(JobOwner owner, std::function<void()> work, std::function<void()> done) = 0;
};

}  // namespace wf
