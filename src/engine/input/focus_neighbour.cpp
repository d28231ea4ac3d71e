#include "engine/input/focus_neighbour.h"

#include <cmath>
#include <limits>
#include <vector>

#include "engine/button.h"
#include "engine/game_object.h"
#include "engine/hit_test.h"
#include "engine/input/focus_chain.h"
#include "engine/input_field.h"
#include "engine/scroll_rect.h"

namespace wf {

namespace {

bool takesFocus(const GameObject& obj) {
    if (const InputField* field = obj.getComponent<InputField>())
        return field->interactable;
    const Button* button = obj.getComponent<Button>();
    return button && button->interactable && button->onClick;
}

void collectControls(GameObject* obj, std::vector<GameObject*>& out) {
    if (!obj->activeSelf())
        return;
    if (takesFocus(*obj))
        out.push_back(obj);
    for (int i = 0; i < obj->childCount(); ++i)
        collectControls(obj->child(i), out);
}

// The controls of every scroll view whose middle nothing covers, shown or scrolled away. The chain
// counts a hidden one only where the edge of the view nearest to it is uncovered, and a view's
// edge may lie under another panel (the home screen's left menu strip lies over the grid's left
// edge); an arrow still steps along the row there.
void collectScrolled(GameObject* root, GameObject* obj, std::vector<GameObject*>& out) {
    if (!obj->activeSelf())
        return;
    if (const ScrollRect* scroll = obj->getComponent<ScrollRect>()) {
        GameObject* content = scroll->content.get();
        GameObject* view = scroll->viewport.get() ? scroll->viewport.get() : obj;
        const GameObject* hit = hitTest(root, scroll->viewportCanvasRect().center());
        if (content && content->activeInHierarchy() && (!hit || hit == view || view->isAncestorOf(hit)))
            collectControls(content, out);
    }
    for (int i = 0; i < obj->childCount(); ++i)
        collectScrolled(root, obj->child(i), out);
}

// The content of the innermost scroll view that holds `obj`; null outside any.
const GameObject* scrollContentOf(const GameObject& obj) {
    for (const GameObject* up = obj.parent(); up; up = up->parent())
        if (const ScrollRect* scroll = up->getComponent<ScrollRect>())
            if (const GameObject* content = scroll->content.get(); content && content->isAncestorOf(&obj))
                return content;
    return nullptr;
}

}  // namespace

GameObject* focusNeighbour(GameObject* root, const GameObject* current, FocusDirection direction) {
    std::vector<GameObject*> candidates = focusChain(root);
    if (!current || !current->activeInHierarchy() || !root->isAncestorOf(current))
        return candidates.empty() ? nullptr : candidates.front();
    collectScrolled(root, root, candidates);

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
    // Inside a scroll view the arrows keep to its content while a control lies that way, so a
    // row of covers is walked to its end even where something else sits over the view's edge.
    const GameObject* content = scrollContentOf(*current);
    GameObject* best = nullptr;
    GameObject* bestInContent = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    float bestInContentScore = bestScore;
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
        if (content && content->isAncestorOf(candidate) && score < bestInContentScore) {
            bestInContentScore = score;
            bestInContent = candidate;
        }
    }
    return bestInContent ? bestInContent : best;
}

}  // namespace wf
