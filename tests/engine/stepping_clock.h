#pragma once

#include "engine/time.h"

namespace wf::test {

// Each reading moves on by `step`: a frame budget runs out after a set number of checks, whatever
// the machine's speed.
class SteppingClock final : public Clock {
  public:
    explicit SteppingClock(double step) : m_step(step) {}
    double now() const override { return m_now += m_step; }

  private:
    double m_step;
    mutable double m_now = 0;
};

}  // namespace wf::test
