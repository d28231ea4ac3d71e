#pragma once

#include <cstdint>
#include <random>

namespace wf {

// Uniform random numbers; seed it for reproducible runs and tests.
class Random {
  public:
    Random() : m_gen(std::random_device{}()) {}
    explicit Random(uint64_t seed) : m_gen(seed) {}
    void seed(uint64_t seed) { m_gen.seed(seed); }

    // Both ends included.
    float range(float lo, float hi);
    // `hi` excluded; returns `lo` when the range is empty.
    int range(int lo, int hi);
    // In [0, 1], both ends included.
    float value() { return range(0.f, 1.f); }

  private:
    std::mt19937_64 m_gen;
};

}  // namespace wf
