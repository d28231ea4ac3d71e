#pragma once

#include <memory>
#include <type_traits>
#include <vector>

namespace wf {

class GameObject;
class Component;

// One per object or component. `alive` drops to false the moment the target is destroyed (not when
// it is freed at frame end), so every Ref reads empty from the call to `destroy` on.
struct RefAnchor {
    bool alive = true;
    GameObject* object = nullptr;
    Component* component = nullptr;
};

class RefVisitor;

class RefBase {
  public:
    bool empty() const { return !m_anchor || !m_anchor->alive; }
    explicit operator bool() const { return !empty(); }
    void reset() { m_anchor.reset(); }

  protected:
    RefBase() = default;
    explicit RefBase(std::shared_ptr<RefAnchor> anchor) : m_anchor(std::move(anchor)) {}
    const RefAnchor* live() const { return empty() ? nullptr : m_anchor.get(); }

  private:
    friend class RefVisitor;
    std::shared_ptr<RefAnchor> m_anchor;
};

// Weak, nullable reference to a GameObject or a component. It never dangles: once the target is
// destroyed it reads as empty.
template <typename T>
class Ref : public RefBase {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : RefBase(target ? target->refAnchor() : nullptr) {}

    T* get() const {
        const RefAnchor* a = live();
        if (!a)
            return nullptr;
        if constexpr (std::is_same_v<std::remove_const_t<T>, GameObject>) {
            return a->object;
        } else {
            return static_cast<T*>(a->component);
        }
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    friend bool operator==(const Ref& r, const T* p) { return r.get() == p; }
    friend bool operator==(const Ref& r, const Ref& s) { return r.get() == s.get(); }
};

// Walks the references a component holds. `instantiate` uses one to point references that lead
// inside a copied subtree at the matching copies.
class RefVisitor {
  public:
    virtual ~RefVisitor() = default;
    virtual void visit(RefBase& ref) = 0;

    template <typename T>
    void visit(std::vector<Ref<T>>& refs) {
        for (auto& r : refs)
            visit(static_cast<RefBase&>(r));
    }
    template <typename T>
    void operator()(Ref<T>& ref) {
        visit(static_cast<RefBase&>(ref));
    }
    template <typename T>
    void operator()(std::vector<Ref<T>>& refs) {
        visit(refs);
    }

  protected:
    static const std::shared_ptr<RefAnchor>& anchorOf(const RefBase& ref) { return ref.m_anchor; }
    // Only for remapping to the copy of the same target, which has the same type.
    static void rebind(RefBase& ref, std::shared_ptr<RefAnchor> anchor) { ref.m_anchor = std::move(anchor); }
};

}  // namespace wf
