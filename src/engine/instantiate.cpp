/*
 * Copies an object subtree in three passes: bare objects, then their components, then the
 * references between them. The first two passes fill one map from each original's anchor to its
 * copy's anchor. The third needs that map complete, since a component may refer to one that is
 * copied after it. Only then does the copy join the tree, and its activation is synced last.
 */
#include "engine/instantiate.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/main_thread.h"

namespace wf {
namespace {

using AnchorMap = std::unordered_map<const RefAnchor*, std::shared_ptr<RefAnchor>>;

// Points references into the original subtree at the copies; leaves the rest alone.
class Remapper : public RefVisitor {
  public:
    explicit Remapper(const AnchorMap& map) : m_map(map) {}
    void visit(RefBase& ref) override {
        const auto& anchor = anchorOf(ref);
        if (!anchor)
            return;
        if (auto it = m_map.find(anchor.get()); it != m_map.end())
            rebind(ref, it->second);
    }

  private:
    const AnchorMap& m_map;
};

}  // namespace

GameObject* instantiate(const GameObject* original, GameObject* parent) {
    WF_ASSERT_MAIN_THREAD();
    if (!original || original->destroyed())
        return nullptr;
    Engine& engine = original->engine();
    if (!parent)
        parent = engine.root();
    if (parent->destroyed()) {
        Log::warning("instantiate: parent of the copy of " + original->name() + " is destroyed");
        return nullptr;
    }

    // Pass 1: the objects, kept out of the tree so nothing wakes up before the copy is complete.
    AnchorMap map;
    // Each original with its copy, parents before children, so the later passes can loop over a
    // flat list instead of walking two trees.
    std::vector<std::pair<const GameObject*, GameObject*>> pairs;
    // The lambda takes itself as a parameter because it has no name of its own to recurse with.
    auto copyTree = [&](auto& self, const GameObject& from) -> std::unique_ptr<GameObject> {
        std::unique_ptr<GameObject> to(new GameObject(engine, from.m_name));
        to->m_activeSelf = from.m_activeSelf;
        to->m_rect = from.m_rect;
        to->m_z = from.m_z;
        to->m_rotation = from.m_rotation;
        to->m_scale = from.m_scale;
        map[from.m_anchor.get()] = to->m_anchor;
        pairs.emplace_back(&from, to.get());
        for (const auto& c : from.m_children)
            to->insertChild(self(self, *c), -1);
        return to;
    };
    std::unique_ptr<GameObject> copy = copyTree(copyTree, *original);

    // Pass 2: components, copied with their current field values.
    for (auto [from, to] : pairs) {
        for (const auto& c : from->m_components) {
            std::unique_ptr<Component> cloned = c->clone();
            // Refs can point at components as well as objects, so components get map entries too.
            map[c->refAnchor().get()] = cloned->refAnchor();
            to->attach(std::move(cloned));
        }
    }

    // Pass 3: references.
    Remapper remap(map);
    for (auto [from, to] : pairs) {
        (void)from;
        for (const auto& c : to->m_components)
            c->visitRefs(remap);
    }

    // Kept because `copy` gives up ownership to the parent in the next step.
    GameObject* raw = copy.get();
    parent->insertChild(std::move(copy), -1);
    engine.syncActivation(*raw);
    return raw;
}

}  // namespace wf
