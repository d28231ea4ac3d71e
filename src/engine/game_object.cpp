/*
 * Maintains the tree of scene objects and resolves each one's place and size from its ancestors.
 * Parents own their children, while m_parent is a plain back pointer, so a move goes through
 * detach and insertChild, which keep both sides in step. Geometry is computed on each call by
 * walking up the parents, so a changed parent rectangle shows at the next read.
 */
#include "engine/game_object.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/image.h"
#include "engine/input_field.h"
#include "engine/layout_group.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "engine/rect_mask.h"
#include "engine/text.h"

namespace wf {

namespace {

// The dynamic_cast lets a derived type fill the slot as well. Later matches are ignored, which
// gives the same answer as searching the components in order.
template <typename T>
void keepIfFirst(T*& first, Component& added) {
    if (!first)
        first = dynamic_cast<T*>(&added);
}

}  // namespace

GameObject::GameObject(Engine& engine, std::string name)
    : m_engine(&engine), m_name(std::move(name)), m_anchor(std::make_shared<RefAnchor>()) {
    m_anchor->object = this;
}

GameObject::~GameObject() {
    // The anchor is shared and may outlive this object, so it is marked dead before the teardown
    // begins.
    m_anchor->alive = false;
    for (const auto& c : m_components)
        m_engine->componentRemoved(*c);
    // Children first, so no child outlives the components it may have pointed at.
    m_children.clear();
    m_components.clear();
}

bool GameObject::activeInHierarchy() const {
    if (m_destroyed)
        return false;
    const GameObject* o = this;
    for (; o->m_parent; o = o->m_parent) {
        if (!o->m_activeSelf)
            return false;
    }
    // The walk ends at the topmost object. Comparing it with the root makes a detached subtree
    // inactive even when all its flags are set.
    return o->m_activeSelf && o == m_engine->root();
}

void GameObject::setActive(bool active) {
    WF_ASSERT_MAIN_THREAD();
    if (m_activeSelf == active)
        return;
    m_activeSelf = active;
    if (!m_destroyed)
        m_engine->syncActivation(*this);
}

void GameObject::setParent(GameObject* p, int index) {
    WF_ASSERT_MAIN_THREAD();
    if (!p)
        p = m_engine->root();
    // isAncestorOf also returns true for the object itself, so this covers p == this. Without it
    // the object could end up inside its own subtree, in an ownership cycle.
    if (this == m_engine->root() || m_destroyed || !m_parent || p->m_destroyed || isAncestorOf(p)) {
        Log::warning("GameObject.setParent: refused for " + m_name);
        return;
    }
    if (p == m_parent) {
        setSiblingIndex(index < 0 ? p->childCount() - 1 : index);
        return;
    }
    // Here index counts positions in the new parent's list. Activation is synced only after the
    // insertion, because it depends on the new ancestors.
    p->insertChild(detach(), index);
    m_engine->syncActivation(*this);
}

GameObject* GameObject::child(int i) const {
    if (i < 0 || i >= childCount())
        return nullptr;
    return m_children[static_cast<size_t>(i)].get();
}

int GameObject::siblingIndex() const {
    if (!m_parent)
        return 0;
    const auto& list = m_parent->m_children;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == this)
            return static_cast<int>(i);
    }
    return 0;
}

void GameObject::setSiblingIndex(int index) {
    if (!m_parent)
        return;
    auto& list = m_parent->m_children;
    const int from = siblingIndex();
    const int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    auto first = list.begin();
    // Rotating shifts only the entries between the two places. In A B C D, moving A to 2 gives B C
    // A D; moving D to 1 gives A D B C.
    if (from < to) {
        std::rotate(first + from, first + from + 1, first + to + 1);
    } else if (to < from) {
        std::rotate(first + to, first + from, first + from + 1);
    }
}

// Takes the first match at each level and never backtracks: with two children named "a", "a/b"
// fails if only the second one holds "b".
GameObject* GameObject::findChild(std::string_view path) const {
    const GameObject* at = this;
    while (at) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (const auto& c : at->m_children) {
            if (c->m_name == part) {
                next = c.get();
                break;
            }
        }
        if (slash == std::string_view::npos)
            return const_cast<GameObject*>(next);
        at = next;
        path.remove_prefix(slash + 1);
    }
    return nullptr;
}

GameObject* GameObject::createChild(std::string name) {
    return m_engine->createObject(std::move(name), this);
}

bool GameObject::isAncestorOf(const GameObject* other) const {
    for (; other; other = other->m_parent) {
        if (other == this)
            return true;
    }
    return false;
}

// The point in the parent's space that anchoredPosition is measured from: the anchor span sampled
// at this object's pivot. For a parent 200 wide with pivot 0.5, anchors 0.25 to 0.75 and pivot 0
// give -100 + 200 * 0.25 = -50.
Vec2 GameObject::anchorReference() const {
    if (!m_parent)
        return {};
    const Rect pr = m_parent->localRect();
    const Vec2 a{m_rect.anchorMin.x + (m_rect.anchorMax.x - m_rect.anchorMin.x) * m_rect.pivot.x,
                 m_rect.anchorMin.y + (m_rect.anchorMax.y - m_rect.anchorMin.y) * m_rect.pivot.y};
    return {pr.x + pr.width * a.x, pr.y + pr.height * a.y};
}

Vec3 GameObject::localPosition() const {
    const Vec2 p = anchorReference() + m_rect.anchoredPosition;
    return {p.x, p.y, m_z};
}

void GameObject::setLocalPosition(Vec3 p) {
    m_rect.anchoredPosition = p.xy() - anchorReference();
    m_z = p.z;
}

Vec2 GameObject::rectSize() const {
    Vec2 s = m_rect.size;
    if (m_parent && (m_rect.stretchesX() || m_rect.stretchesY())) {
        const Vec2 ps = m_parent->rectSize();
        // With a parent 400 wide, anchors 0 to 1 and size.x -20 resolve to 380. An axis whose
        // anchors coincide adds zero.
        s.x += ps.x * (m_rect.anchorMax.x - m_rect.anchorMin.x);
        s.y += ps.y * (m_rect.anchorMax.y - m_rect.anchorMin.y);
    }
    return s;
}

Rect GameObject::localRect() const {
    const Vec2 s = rectSize();
    return {-m_rect.pivot.x * s.x, -m_rect.pivot.y * s.y, s.x, s.y};
}

Affine2 GameObject::localToParent() const {
    return Affine2::translation(localPosition().xy()) * Affine2::rotation(m_rotation) *
           Affine2::scale({m_scale.x, m_scale.y});
}

Affine2 GameObject::localToCanvas() const {
    Affine2 m = localToParent();
    // Each ancestor multiplies from the left, so a point passes through the nearest transform
    // first and the root's last.
    for (const GameObject* o = m_parent; o; o = o->m_parent)
        m = o->localToParent() * m;
    return m;
}

std::array<Vec2, 4> GameObject::canvasCorners() const {
    const Affine2 m = localToCanvas();
    const Rect r = localRect();
    return {m.apply({r.x, r.y}), m.apply({r.xMax(), r.y}), m.apply({r.xMax(), r.yMax()}),
            m.apply({r.x, r.yMax()})};
}

Rect GameObject::canvasRect() const {
    const auto c = canvasCorners();
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vec2& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void GameObject::attach(std::unique_ptr<Component> c) {
    WF_ASSERT_MAIN_THREAD();
    Component& added = *c;
    added.m_gameObject = this;
    added.m_anchor->component = &added;
    // A component added after destruction gets a dead anchor from the start, matching its object.
    if (m_destroyed)
        added.m_anchor->alive = false;
    m_components.push_back(std::move(c));
    keepIfFirst(m_first.text, added);
    keepIfFirst(m_first.image, added);
    keepIfFirst(m_first.layoutGroup, added);
    keepIfFirst(m_first.rectMask, added);
    keepIfFirst(m_first.inputField, added);
    // Called last, so the component list and the kept pointers already include the new component
    // when the engine hears of it.
    m_engine->componentAdded(*this, added);
}

// Needs a non-null parent. The pointer is moved out before the erase, which would otherwise delete
// the object; the caller then owns it, and dropping the result frees the whole subtree.
std::unique_ptr<GameObject> GameObject::detach() {
    auto& list = m_parent->m_children;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == this; });
    std::unique_ptr<GameObject> self = std::move(*it);
    list.erase(it);
    m_parent = nullptr;
    return self;
}

void GameObject::insertChild(std::unique_ptr<GameObject> child, int index) {
    child->m_parent = this;
    // Any index outside the list means append, so -1 and an overlarge value both put the child
    // last.
    if (index < 0 || index > childCount())
        index = childCount();
    m_children.insert(m_children.begin() + index, std::move(child));
}

}  // namespace wf
