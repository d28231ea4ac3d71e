#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/result.h"
#include "platform/thread_usage.h"

namespace wf {

// Per-frame figures of the window, for the benches that measure the program where the user sees
// it: one line per frame with the frame's start on the steady clock (so a bench can set it against
// the moment it started the process), the engine's tick, the draw and the gap since the frame
// before, all in milliseconds; then the main thread's CPU time and fresh-page faults from the
// frame's start to the next one's, which take in the toolkit's own drawing and compositing after
// ours, so that a long gap shows whether the thread was working or waiting. A frame's line is
// written when the next one starts, or at close.
class FrameStats {
  public:
    using Clock = std::chrono::steady_clock;

    static constexpr const char* HEADER = "# frame at_ms tick_ms draw_ms gap_ms cpu_ms faults";

    static Result<std::unique_ptr<FrameStats>> open(const std::filesystem::path& file);
    explicit FrameStats(std::ofstream out);
    ~FrameStats();
    FrameStats(const FrameStats&) = delete;
    FrameStats& operator=(const FrameStats&) = delete;

    void tickStarted(Clock::time_point at, ThreadUsage used = currentThreadUsage());
    void tickEnded(Clock::time_point at);
    // A draw that comes with no tick before it (a resize) counts to the frame it falls in.
    void drawn(Clock::time_point start, Clock::time_point end);

  private:
    void writeFrame(ThreadUsage used);

    std::ofstream m_out;
    long m_frame = 0;
    bool m_open = false;
    Clock::time_point m_start{};
    Clock::time_point m_previousStart{};
    ThreadUsage m_startUsage{};
    double m_tickMs = 0;
    double m_drawMs = 0;
};

}  // namespace wf
