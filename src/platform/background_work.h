#pragma once

#include <functional>

namespace wf {

// Work that would stall a frame (reading a catalogue of thousands of readers) done away from the
// main thread. The work must be self-contained: it shares only what it owns with its `done`, and
// touches nothing the main thread uses. Both calls belong to the main thread.
class BackgroundWork {
  public:
    virtual ~BackgroundWork() = default;
    // Queues `work`; once it has returned, a later poll runs `done` on the main thread.
    virtual void run(std::function<void()> work, std::function<void()> done) = 0;
    // Runs the `done` of each work finished since the last call, in the order they finished; the
    // program calls it at the start of every frame.
    virtual void poll() = 0;
};

}  // namespace wf
