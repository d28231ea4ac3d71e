#include "engine/input/focus_chain.h"

#include <algorithm>

#include "engine/button.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/hit_test.h"
#include "engine/input_field.h"
#include "engine/scroll_rect.h"

namespace wf {

namespace {

// `a` is drawn after (over) `b`: a descendant of `b`, or in a later branch of their common parent.
bool drawnAfter(const GameObject* a, const GameObject* b) {
    if (b->isAncestorOf(a))
        return true;
    for (const GameObject* branchA = a; branchA->parent(); branchA = branchA->parent())
        for (const GameObject* branchB = b; branchB->parent(); branchB = branchB->parent())
            if (branchA->parent() == branchB->parent())
                return branchA != branchB && branchA->siblingIndex() > branchB->siblingIndex();
    return false;
}

// A control its scroll view hides counts while the view itself shows: taking the focus scrolls it
// into view (scrollFocusIntoView), so Tab can reach every thumbnail of a long list.
bool reachableInScrollView(GameObject* root, const GameObject& obj, const ScrollRect& scroll, Vec2 centre) {
    const Rect view = scroll.viewportCanvasRect();
    const Vec2 inView{std::clamp(centre.x, view.x, view.xMax()), std::clamp(centre.y, view.y, view.yMax())};
    const Vec2 canvas = obj.engine().canvasSize();
    if (inView.x < 0 || inView.y < 0 || inView.x > canvas.x || inView.y > canvas.y)
        return false;
    const GameObject* hit = hitTest(root, inView);
    const GameObject* viewObj = scroll.gameObject();
    return !hit || viewObj->isAncestorOf(hit) || !drawnAfter(hit, viewObj);
}

// A press at the control's centre, inside the canvas, would reach it and not something over it.
bool reachable(GameObject* root, GameObject& obj) {
    const Rect r = obj.canvasRect();
    const Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
    const ScrollRect* scroll = obj.parent() ? obj.parent()->getComponentInParent<ScrollRect>() : nullptr;
    if (scroll && !scroll->viewportCanvasRect().contains(centre)) {
        const Button* button = obj.getComponent<Button>();
        const InputField* field = obj.getComponent<InputField>();
        const bool usable = field ? field->interactable : button && button->interactable && button->onClick;
        return usable && reachableInScrollView(root, obj, *scroll, centre);
    }
    const Vec2 canvas = obj.engine().canvasSize();
    if (centre.x < 0 || centre.y < 0 || centre.x > canvas.x || centre.y > canvas.y)
        return false;
    GameObject* hit = hitTest(root, centre);
    if (!hit)
        return false;
    if (const InputField* field = obj.getComponent<InputField>())
        return field->interactable && hit->getComponentInParent<InputField>() == field;
    const Button* button = obj.getComponent<Button>();
    const Button* pressed = buttonForHit(hit);
    // A button without a handler only keeps presses from what lies under it; nothing to focus.
    return button && button->interactable && button->onClick && pressed == button;
}

void collect(GameObject* root, GameObject* obj, std::vector<GameObject*>& out) {
    if (!obj->activeSelf())
        return;
    if ((obj->getComponent<InputField>() || obj->getComponent<Button>()) && reachable(root, *obj))
        out.push_back(obj);
    for (int i = 0; i < obj->childCount(); ++i)
        collect(root, obj->child(i), out);
}

}  // namespace

bool inFocusChain(GameObject* root, GameObject* obj) {
    return root && obj && obj->activeInHierarchy() && root->isAncestorOf(obj) &&
           (obj->getComponent<InputField>() || obj->getComponent<Button>()) && reachable(root, *obj);
}

std::vector<GameObject*> focusChain(GameObject* root) {
    std::vector<GameObject*> chain;
    if (root && root->activeInHierarchy())
        collect(root, root, chain);
    return chain;
}

void scrollFocusIntoView(GameObject* obj) {
    for (GameObject* o = obj ? obj->parent() : nullptr; o; o = o->parent())
        if (ScrollRect* scroll = o->getComponent<ScrollRect>())
            scroll->scrollIntoView(*obj);
}

GameObject* nextInFocusChain(GameObject* root, const GameObject* current, bool backwards) {
    const std::vector<GameObject*> chain = focusChain(root);
    if (chain.empty())
        return nullptr;
    const auto it = std::find(chain.begin(), chain.end(), current);
    if (it == chain.end())
        return backwards ? chain.back() : chain.front();
    const size_t i = static_cast<size_t>(it - chain.begin());
    const size_t n = chain.size();
    return chain[backwards ? (i + n - 1) % n : (i + 1) % n];
}

}  // namespace wf
