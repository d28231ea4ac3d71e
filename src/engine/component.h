#pragma once

#include <memory>

#include "engine/ref.h"

namespace wf {

class GameObject;
class Engine;

// A piece of data or behaviour attached to a GameObject. Components are owned by their object and
// copied by `instantiate` through `clone`.
class Component {
  public:
    Component() = default;
    // A copy belongs to no object yet and gets its own identity for Refs.
    Component(const Component&) : Component() {}
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    GameObject* gameObject() const { return m_gameObject; }
    Engine& engine() const;

    virtual std::unique_ptr<Component> clone() const = 0;
    // List every Ref this component holds: `visitor(m_target);`. Refs left out are not remapped
    // when the object is copied.
    virtual void visitRefs(RefVisitor& visitor) { (void)visitor; }

    const std::shared_ptr<RefAnchor>& refAnchor() const { return m_anchor; }

  private:
    friend class GameObject;
    friend class Engine;
    GameObject* m_gameObject = nullptr;
    std::shared_ptr<RefAnchor> m_anchor = std::make_shared<RefAnchor>();
};

// Gives a component cloning through its copy constructor:
// `class Image : public Cloneable<Image> {...}` or `class UIPopup : public Cloneable<UIPopup, Behaviour>`.
template <typename Derived, typename Base = Component>
class Cloneable : public Base {
  public:
    using Base::Base;
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace wf
