#pragma once

#include <functional>

namespace wf {

class Engine;
class ManualClock;
class ScriptDriver;

// Runs frames without a window at a fixed step of 1/60 s. Real time is a manual clock moved by the
// same step, so a run does the same thing every time whatever the machine's speed. Frames run as
// fast as they can, except while the script waits for a log line (which may depend on a server)
// and when there is no script at all; then they are paced to the wall clock.
class HeadlessLoop {
  public:
    static constexpr double FRAME_STEP = 1.0 / 60.0;
    // The longest a frame waits for the disk thread; a sync that takes longer goes on past it.
    static constexpr double DISK_WAIT_SECONDS = 10.0;

    HeadlessLoop(Engine& engine, ManualClock& clock) : m_engine(engine), m_clock(clock) {}

    // One frame: the clock moves on by the step, then the engine ticks.
    void frame();
    // Until the driver finishes (its exit status) or `stop` says so (0). Without a driver, only
    // `stop` ends it.
    int run(ScriptDriver* driver, const std::function<bool()>& stop);

  private:
    Engine& m_engine;
    ManualClock& m_clock;
};

}  // namespace wf
