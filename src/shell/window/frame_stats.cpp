/*
 * Gathers one frame's figures in members and writes them as a line once the frame is over.
 * tickStarted opens a frame, tickEnded and drawn fill it in, and writeFrame closes it; m_open
 * tells whether a frame is still waiting to be written.
 */
#include "shell/window/frame_stats.h"

#include <cstdio>

namespace wf {

namespace {

double millis(FrameStats::Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

Result<std::unique_ptr<FrameStats>> FrameStats::open(const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::trunc);
    if (!out)
        return Error{"cannot write " + file.string()};
    return std::make_unique<FrameStats>(std::move(out));
}

FrameStats::FrameStats(std::ofstream out) : m_out(std::move(out)) {
    m_out << HEADER << '\n' << std::flush;
}

FrameStats::~FrameStats() {
    if (m_open)
        writeFrame(currentThreadUsage());
}

void FrameStats::tickStarted(Clock::time_point at, ThreadUsage used) {
    // The usage sampled for the new frame also ends the old one, so the measured intervals join
    // without a hole.
    if (m_open)
        writeFrame(used);
    // No line has been written before the first frame, so both starts are equal and its gap is 0.
    m_previousStart = m_frame > 0 ? m_start : at;
    m_start = at;
    m_startUsage = used;
    m_open = true;
    m_tickMs = 0;
    m_drawMs = 0;
}

void FrameStats::tickEnded(Clock::time_point at) {
    if (m_open)
        m_tickMs = millis(at - m_start);
}

void FrameStats::drawn(Clock::time_point start, Clock::time_point end) {
    if (!m_open) {
        // The window draws once before its frame clock's first tick.
        tickStarted(start);
    }
    // Added up, since several draws can fall in one frame.
    m_drawMs += millis(end - start);
}

void FrameStats::writeFrame(ThreadUsage used) {
    char line[160];
    const double at = millis(m_start.time_since_epoch());
    std::snprintf(line, sizeof line, "%ld %.3f %.3f %.3f %.3f %.3f %ld\n", m_frame, at, m_tickMs, m_drawMs,
                  millis(m_start - m_previousStart), used.cpuMs - m_startUsage.cpuMs,
                  used.minorFaults - m_startUsage.minorFaults);
    // Flushed at once: a bench reads the file while the program still runs.
    m_out << line << std::flush;
    ++m_frame;
    m_open = false;
}

}  // namespace wf
