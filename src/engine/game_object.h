#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/rect_transform.h"
#include "engine/ref.h"

namespace wf {

class Engine;
class Behaviour;
class Image;
class InputField;
class LayoutGroup;
class RectMask;
class Text;

// A scene object: name, active flag, place in the tree, transform, rectangle and components.
// Objects are owned by their parent; top-level objects hang under `Engine::root()`, the canvas.
// Make them with `Engine::createObject` or `createChild`, remove them with `Engine::destroy`.
class GameObject {
  public:
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    Engine& engine() const { return *m_engine; }

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }

    // Runs awake/onEnable or onDisable of every behaviour below whose activeInHierarchy changes.
    void setActive(bool active);
    bool activeSelf() const { return m_activeSelf; }
    // Active itself and every ancestor up to the root; false once destroyed or when not in the tree.
    bool activeInHierarchy() const;
    // True from the call to `Engine::destroy` on (the object lives until the frame's end).
    bool destroyed() const { return m_destroyed; }

    // The root's parent is null; every other live object has one (the root for top-level ones).
    GameObject* parent() const { return m_parent; }
    // Moves this object under `p` (null = the root) at child position `index` (-1 = last), keeping
    // its local transform. Refused (with a warning) for the root, a destroyed object or parent, and
    // a parent that lies inside this object's own subtree.
    void setParent(GameObject* p, int index = -1);
    int childCount() const { return static_cast<int>(m_children.size()); }
    GameObject* child(int i) const;
    int siblingIndex() const;
    void setSiblingIndex(int index);
    // A direct child by name, or a path of names separated by '/' ("panel/title"); the first match.
    GameObject* findChild(std::string_view name) const;
    GameObject* createChild(std::string name);
    // True if `other` is this object or lies below it.
    bool isAncestorOf(const GameObject* other) const;

    // Transform relative to the parent's pivot. localPosition's x/y is the same point as the rect's
    // anchoredPosition seen from the parent's pivot, so setting one moves the other.
    Vec3 localPosition() const;
    void setLocalPosition(Vec3 p);
    float localRotation() const { return m_rotation; }
    void setLocalRotation(float degreesAboutZ) { m_rotation = degreesAboutZ; }
    Vec3 localScale() const { return m_scale; }
    void setLocalScale(Vec3 s) { m_scale = s; }

    RectTransform& rect() { return m_rect; }
    const RectTransform& rect() const { return m_rect; }
    // The resolved extent: `rect().size` on fixed axes, the parent's span plus `size` on stretched ones.
    Vec2 rectSize() const;
    // The rectangle in this object's own space (origin at the pivot).
    Rect localRect() const;
    // Maps this object's space into its parent's: translate(localPosition) * rotate * scale.
    Affine2 localToParent() const;
    // Maps this object's space to canvas units through every ancestor (+y up, origin lower-left of
    // the canvas). The renderer draws `localRect()` through it; hit testing inverts it.
    Affine2 localToCanvas() const;
    // The four corners of the rectangle on the canvas: lower-left, lower-right, upper-right, upper-left.
    std::array<Vec2, 4> canvasCorners() const;
    // Axis-aligned bounds of `canvasCorners()`.
    Rect canvasRect() const;

    template <typename T, typename... Args>
    T* addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    template <typename T>
    T* getComponent() const {
        // The kinds the layout pass and the renderer ask every object for in every frame are kept
        // as components are added: with a level of 1,000 cells shown, searching for them was most
        // of a frame's tick.
        if constexpr (std::is_same_v<T, Text>)
            return m_first.text;
        else if constexpr (std::is_same_v<T, Image>)
            return m_first.image;
        else if constexpr (std::is_same_v<T, LayoutGroup>)
            return m_first.layoutGroup;
        else if constexpr (std::is_same_v<T, RectMask>)
            return m_first.rectMask;
        else if constexpr (std::is_same_v<T, InputField>)
            return m_first.inputField;
        else {
            for (const auto& c : m_components) {
                if (auto* t = dynamic_cast<T*>(c.get()))
                    return t;
            }
            return nullptr;
        }
    }
    template <typename T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : m_components) {
            if (auto* t = dynamic_cast<T*>(c.get()))
                out.push_back(t);
        }
        return out;
    }
    // This object first, then its subtree depth-first in child order. Objects that are not active in
    // the hierarchy (and everything below them) are skipped unless `includeInactive`.
    template <typename T>
    T* getComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        walk(includeInactive, [&](const GameObject& o) {
            found = o.getComponent<T>();
            return found != nullptr;
        });
        return found;
    }
    template <typename T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        walk(includeInactive, [&](const GameObject& o) {
            for (T* t : o.getComponents<T>())
                out.push_back(t);
            return false;
        });
        return out;
    }
    // This object first, then its ancestors.
    template <typename T>
    T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->m_parent) {
            if (T* t = o->getComponent<T>())
                return t;
        }
        return nullptr;
    }
    int componentCount() const { return static_cast<int>(m_components.size()); }
    Component* component(int i) const { return m_components.at(static_cast<size_t>(i)).get(); }

    const std::shared_ptr<RefAnchor>& refAnchor() const { return m_anchor; }

  private:
    friend class Engine;
    friend GameObject* instantiate(const GameObject*, GameObject*);
    GameObject(Engine& engine, std::string name);

    void attach(std::unique_ptr<Component> c);
    // Stops at the first object for which `visit` returns true.
    template <typename F>
    bool walk(bool includeInactive, F&& visit) const {
        if (!includeInactive && !activeInHierarchy())
            return false;
        return walkFrom(includeInactive, visit);
    }
    template <typename F>
    bool walkFrom(bool includeInactive, F& visit) const {
        if (visit(*this))
            return true;
        for (const auto& c : m_children) {
            if (!includeInactive && !c->m_activeSelf)
                continue;
            if (c->walkFrom(includeInactive, visit))
                return true;
        }
        return false;
    }
    std::unique_ptr<GameObject> detach();
    void insertChild(std::unique_ptr<GameObject> child, int index);
    Vec2 anchorReference() const;

    Engine* m_engine;
    std::string m_name;
    bool m_activeSelf = true;
    bool m_destroyed = false;
    GameObject* m_parent = nullptr;
    std::vector<std::unique_ptr<GameObject>> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
    // The first component of each kind getComponent keeps; components leave only with their
    // object, so the first stays the first.
    struct FirstOfKind {
        Text* text = nullptr;
        Image* image = nullptr;
        LayoutGroup* layoutGroup = nullptr;
        RectMask* rectMask = nullptr;
        InputField* inputField = nullptr;
    } m_first;
    RectTransform m_rect;
    float m_z = 0;
    float m_rotation = 0;
    Vec3 m_scale{1, 1, 1};
    std::shared_ptr<RefAnchor> m_anchor;
};

}  // namespace wf
