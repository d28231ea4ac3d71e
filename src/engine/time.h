#pragma once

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
};

// One frame's batch of spread work: started when made, spent once `seconds` have passed on the
// budget clock. Checked after each unit of work, so a batch always does at least one.
class FrameBudget {
  public:
    FrameBudget(const Time& time, double seconds) : m_time(time), m_end(time.budgetNow() + seconds) {}
    bool spent() const { return m_time.budgetNow() >= m_end; }
    // Seconds left on the budget clock; zero or less once spent.
    double remaining() const { return m_end - m_time.budgetNow(); }

  private:
    const Time& m_time;
    double m_end;
};

}  // namespace wf
