/*
 * Offers a key press to the behaviours of a scene tree, front to back, until one takes it. Both
 * entry points share one recursive walk and differ in what happens when nobody does.
 */
#include "engine/app_keys.h"

#include "engine/behaviour.h"
#include "engine/game_object.h"

namespace wf {

namespace {

bool offerTopmostFirst(GameObject* obj, const std::function<bool(Behaviour&)>& offer) {
    // An inactive object ends the search for its whole subtree, so hidden panels get no keys.
    if (!obj || !obj->activeInHierarchy())
        return false;
    for (int i = obj->childCount() - 1; i >= 0; --i) {
        if (offerTopmostFirst(obj->child(i), offer))
            return true;
    }
    const std::vector<Behaviour*> behaviours = obj->getComponents<Behaviour>();
    for (auto it = behaviours.rbegin(); it != behaviours.rend(); ++it) {
        if (offer(**it))
            return true;
    }
    return false;
}

}  // namespace

bool pressCancelKey(GameObject* root) {
    return offerTopmostFirst(root, [](Behaviour& b) { return b.onCancelKey(); });
}

void pressQuitKey(GameObject* root, const std::function<void()>& quit) {
    if (!offerTopmostFirst(root, [&quit](Behaviour& b) { return b.onQuitKey(quit); }) && quit)
        quit();
}

}  // namespace wf
