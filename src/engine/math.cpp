/*
 * Builds rotation maps from degrees and inverts affine maps.
 */
#include "engine/math.h"

#include <numbers>

namespace wf {

Affine2 Affine2::rotation(float degrees) {
    const double rad = degrees * std::numbers::pi / 180.0;
    const auto c = static_cast<float>(std::cos(rad));
    const auto s = static_cast<float>(std::sin(rad));
    return {c, s, -s, c, 0, 0};
}

std::optional<Affine2> Affine2::inverse() const {
    const float det = determinant();
    if (std::fabs(det) < 1e-12f)
        return std::nullopt;
    Affine2 m{d / det, -b / det, -c / det, a / det, 0, 0};
    // The inverse's translation is its linear part applied to (-tx, -ty): scale 2 with tx 10
    // inverts to scale 0.5 with tx -5.
    m.tx = -(m.a * tx + m.c * ty);
    m.ty = -(m.b * tx + m.d * ty);
    return m;
}

}  // namespace wf
