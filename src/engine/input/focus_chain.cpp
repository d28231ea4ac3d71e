#include "engine/input/focus_chain.h"

#include <algorithm>

#include "engine/button.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/hit_test.h"
#include "engine/input_field.h"

namespace wf {

namespace {

// A press at the control's centre, inside the canvas, would reach it and not something over it.
bool reachable(GameObject* root, GameObject& obj) {
    const Rect r = obj.canvasRect();
    const Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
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
