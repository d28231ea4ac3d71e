/*
 * Finds the object that a press at a canvas point lands on. The recursion carries each object's
 * transform to the canvas downwards and brings the point back into local coordinates to test it
 * against the rectangle. Children are tried last to first and before their parent, so the first
 * match is the topmost and ends the search.
 */
#include "engine/hit_test.h"

#include "engine/components.h"
#include "engine/game_object.h"

namespace wf {
namespace {

bool takesPresses(const GameObject& obj) {
    if (auto* image = obj.getComponent<Image>(); image && image->raycastTarget)
        return true;
    if (auto* text = obj.getComponent<Text>(); text && text->raycastTarget)
        return true;
    return obj.getComponent<Button>() || obj.getComponent<InputField>();
}

bool inside(const GameObject& obj, const Affine2& toCanvas, Vec2 p) {
    // A transform without an inverse, such as a scale of zero, contains no point.
    const auto inv = toCanvas.inverse();
    return inv && obj.localRect().contains(inv->apply(p));
}

GameObject* hit(GameObject& obj, const Affine2& parentToCanvas, Vec2 p) {
    const Affine2 toCanvas = parentToCanvas * obj.localToParent();
    const bool here = inside(obj, toCanvas, p);
    // Without a mask the children are searched even when the point misses this object, since they
    // may extend beyond its rectangle.
    if (!here && obj.getComponent<RectMask>())
        return nullptr;
    for (int i = obj.childCount() - 1; i >= 0; --i) {
        GameObject* c = obj.child(i);
        if (!c->activeSelf())
            continue;
        if (GameObject* h = hit(*c, toCanvas, p))
            return h;
    }
    return here && takesPresses(obj) ? &obj : nullptr;
}

}  // namespace

GameObject* hitTest(GameObject* root, Vec2 canvasPoint) {
    if (!root || !root->activeInHierarchy())
        return nullptr;
    // The root may itself have a parent, whose transform has to be the starting point for the
    // walk.
    const Affine2 parentToCanvas = root->parent() ? root->parent()->localToCanvas() : Affine2{};
    return hit(*root, parentToCanvas, canvasPoint);
}

Button* buttonForHit(GameObject* hit) {
    return hit ? hit->getComponentInParent<Button>() : nullptr;
}

}  // namespace wf
