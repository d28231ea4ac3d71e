#pragma once

#include "engine/math.h"

namespace wf {

// The rectangle of an object inside its parent's rectangle, a small subset of the usual UI rect
// model. Anchors are fractions of the parent's rectangle (0,0 lower-left, 1,1 upper-right).
// On an axis where anchorMin == anchorMax the object has the fixed extent `size`; on an axis where
// they differ it stretches over that span of the parent and `size` is added to it (0 = fill the
// span exactly, -20 = 10 units inset on each side). `anchoredPosition` is the pivot's offset from
// the anchor reference point (the anchors' span interpolated at the pivot).
struct RectTransform {
    Vec2 size{100, 100};
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};

    bool stretchesX() const { return anchorMin.x != anchorMax.x; }
    bool stretchesY() const { return anchorMin.y != anchorMax.y; }

    // Fill the parent's rectangle, inset by `inset` on every side.
    void stretchToParent(float inset = 0) {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        size = {-2 * inset, -2 * inset};
        anchoredPosition = {};
    }
    // Fixed size, with the pivot at the parent's centre plus `offset`.
    void centreIn(Vec2 fixedSize, Vec2 offset = {}) {
        anchorMin = anchorMax = pivot = {0.5f, 0.5f};
        size = fixedSize;
        anchoredPosition = offset;
    }
};

}  // namespace wf
