#include "engine/random.h"

namespace wf {

float Random::range(float lo, float hi) {
    // Whole steps over a closed interval, so both ends can come out.
    constexpr uint32_t STEPS = 1u << 24;
    const uint32_t k = std::uniform_int_distribution<uint32_t>(0, STEPS)(m_gen);
    if (k == STEPS)
        return hi;
    return lo + (hi - lo) * (static_cast<float>(k) / static_cast<float>(STEPS));
}

int Random::range(int lo, int hi) {
    if (hi <= lo)
        return lo;
    return std::uniform_int_distribution<int>(lo, hi - 1)(m_gen);
}

}  // namespace wf
