#include "engine/input/focus_neighbour.h"

#include <cmath>
#include <limits>
#include <vector>

#include "engine/game_object.h"
#include "engine/input/focus_chain.h"

namespace wf {

GameObject* focusNeighbour(GameObject* root, const GameObject* current, FocusDirection direction) {
    const std::vector<GameObject*> candidates = focusChain(root);
    if (!current || !current->activeInHierarchy() || !root->isAncestorOf(current))
        return candidates.empty() ? nullptr : candidates.front();

    const Vec2 from = current->canvasRect().center();
    // Canvas +y is up. `along` grows in the arrow's direction, `across` is the distance beside it.
    const auto measure = [direction](Vec2 d) -> std::pair<float, float> {
        switch (direction) {
            case FocusDirection::Left:
                return {-d.x, d.y};
            case FocusDirection::Right:
                return {d.x, d.y};
            case FocusDirection::Up:
                return {d.y, d.x};
            case FocusDirection::Down:
                return {-d.y, d.x};
        }
        return {0, 0};
    };
    // Centres closer than this along the arrow count as beside the control, not beyond it.
    constexpr float SAME_LINE = 1.0f;
    // A step across counts this many times one along, so the row or column is kept.
    constexpr float ACROSS_WEIGHT = 2.0f;
    GameObject* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (GameObject* candidate : candidates) {
        if (candidate == current)
            continue;
        const auto [along, across] = measure(candidate->canvasRect().center() - from);
        if (along < SAME_LINE)
            continue;
        const float score = along + ACROSS_WEIGHT * std::abs(across);
        if (score < bestScore) {
            bestScore = score;
            best = candidate;
        }
    }
    return best;
}

}  // namespace wf
