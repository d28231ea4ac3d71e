#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace wf {

// Source of real time in seconds. The origin is arbitrary; only differences matter.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
};

class SteadyClock : public Clock {
  public:
    double now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
};

// Real time that only moves when a test moves it.
class ManualClock : public Clock {
  public:
    explicit ManualClock(double start = 0) : m_now(start) {}
    double now() const override { return m_now; }
    void set(double seconds) { m_now = seconds; }
    void advance(double seconds) { m_now += seconds; }

  private:
    double m_now;
};

// Frame time and real time. Frame time moves only by the `dt` given to each tick (scaled by
// `timeScale`); real time is read from the clock whenever it is asked for. Work spread over frames
// measures its batches on the budget clock (FrameBudget): the same clock unless one is given, and
// the machine's own clock in a headless run, whose real time is a manual clock that stands still
// inside a frame.
class Time {
  public:
    explicit Time(const Clock& clock) : Time(clock, clock) {}
    Time(const Clock& clock, const Clock& budgetClock)
        : m_clock(&clock), m_budgetClock(&budgetClock), m_start(clock.now()) {}

    float deltaTime() const { return static_cast<float>(m_unscaledDelta * m_timeScale); }
    float unscaledDeltaTime() const { return static_cast<float>(m_unscaledDelta); }
    // Sum of the scaled time steps since start.
    double time() const { return m_time; }
    double unscaledTime() const { return m_unscaledTime; }
    double realtimeSinceStartup() const { return m_clock->now() - m_start; }
    // Seconds on the budget clock; only differences matter.
    double budgetNow() const { return m_budgetClock->now(); }
    int64_t frameCount() const { return m_frameCount; }
    float timeScale() const { return static_cast<float>(m_timeScale); }
    void setTimeScale(float scale) { m_timeScale = scale < 0 ? 0 : scale; }

    // What the shell measured of the frames so far: the display's frame interval and how long
    // the last drawing took. Spread work sizes its batches from them (batchSeconds); a shell that
    // draws nothing leaves them as they are.
    void setFrameTimings(double intervalSeconds, double drawSeconds) {
        if (intervalSeconds > 0)
            m_frameInterval = intervalSeconds;
        m_lastDraw = drawSeconds > 0 ? drawSeconds : 0;
    }
    // Seconds a batch of work spread over frames may take in this frame: what the frame interval
    // leaves after the last drawing and the rest of the frame (FRAME_MARGIN_SECONDS), at most
    // `cap`, and at least MIN_BATCH_SECONDS, so the work always goes on.
    double batchSeconds(double cap) const {
        const double room = m_frameInterval - m_lastDraw - FRAME_MARGIN_SECONDS;
        return std::max(MIN_BATCH_SECONDS, std::min(cap, room));
    }
    // The tick's other work and the toolkit's own layout and compositing.
    static constexpr double FRAME_MARGIN_SECONDS = 0.005;
    static constexpr double MIN_BATCH_SECONDS = 0.002;

    // Step 1 of a frame; called by the Engine.
    void advance(double dt) {
        if (dt < 0)
            dt = 0;
        m_unscaledDelta = dt;
        m_time += dt * m_timeScale;
        m_unscaledTime += dt;
        ++m_frameCount;
    }

  private:
    const Clock* m_clock;
    const Clock* m_budgetClock;
    double m_start;
    double m_unscaledDelta = 0;
    double m_time = 0;
    double m_unscaledTime = 0;
    double m_timeScale = 1;
    int64_t m_frameCount = 0;
    double m_frameInterval = 1.0 / 60;
    double m_lastDraw = 0;
};

// One frame's batch of spread work: started when made, spent once `seconds` have passed on the
// budget clock, or less when the frame's drawing leaves less room (Time::batchSeconds). Checked
// after each unit of work, so a batch always does at least one.
class FrameBudget {
  public:
    FrameBudget(const Time& time, double seconds)
        : m_time(time), m_end(time.budgetNow() + time.batchSeconds(seconds)) {}
    bool spent() const { return m_time.budgetNow() >= m_end; }
    // Seconds left on the budget clock; zero or less once spent.
    double remaining() const { return m_end - m_time.budgetNow(); }

  private:
    const Time& m_time;
    double m_end;
};

}  // namespace wf
