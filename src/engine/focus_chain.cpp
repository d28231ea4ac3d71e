/*
 * Builds the list of focusable objects below a root in depth-first child order and steps through
 * it with wrap-around. The list is rebuilt on every call, so each step follows the scene as it
 * stands then.
 */
#include "engine/focus_chain.h"

#include <algorithm>

#include "engine/button.h"
#include "engine/game_object.h"
#include "engine/hit_test.h"
#include "engine/input_field.h"

namespace wf {

namespace {

bool takesFocus(const GameObject& obj) {
    if (const InputField* field = obj.getComponent<InputField>(); field && field->interactable)
        return true;
    const Button* button = obj.getComponent<Button>();
    return button && button->interactable && button->onClick;
}

// Probes one point, the mean of the four corners, which holds under rotation too. A hit on a
// descendant or an ancestor still counts; a hit elsewhere in the tree rules the object out.
bool reachable(GameObject* root, GameObject* obj) {
    const auto corners = obj->canvasCorners();
    const Vec2 centre = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
    GameObject* hit = hitTest(root, centre);
    return hit && (hit == obj || obj->isAncestorOf(hit) || hit->isAncestorOf(obj));
}

void collect(GameObject* root, GameObject* obj, std::vector<GameObject*>& out) {
    if (!obj->activeSelf())
        return;
    if (takesFocus(*obj) && reachable(root, obj))
        out.push_back(obj);
    for (int i = 0; i < obj->childCount(); ++i)
        collect(root, obj->child(i), out);
}

}  // namespace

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
    // A null or no longer listed current object starts from an end of the chain.
    if (it == chain.end())
        return backwards ? chain.back() : chain.front();
    const size_t i = static_cast<size_t>(it - chain.begin());
    const size_t n = chain.size();
    // Adding n - 1 avoids unsigned underflow: with n = 3, stepping back from 0 gives 2.
    return chain[backwards ? (i + n - 1) % n : (i + 1) % n];
}

}  // namespace wf
