#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ref.h"

namespace wf {

class GameObject;
class UIMenuEntry;

// One node of the text menu's tree: a path segment, its children in insertion order, and while an
// entry widget shows it, that widget. A node with children is a branch, one without a leaf.
// Children are owned by their parent, so a node's address is stable for the tree's life.
class MenuItem {
  public:
    explicit MenuItem(std::string a_name = {});
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    std::string name;
    std::vector<std::unique_ptr<MenuItem>> subItems;
    // On the node that ends a path: the whole path given to `add`.
    std::string URLlink;
    // Where the entries of the children go: the node's own entry widget, or for the root the list
    // container. Reads empty once that object is destroyed.
    Ref<GameObject> container;
    // Null for the root.
    MenuItem* parent = nullptr;
    // Empty while no entry widget shows this node (also once the one that did is destroyed).
    Ref<UIMenuEntry> uiMenuEntry;

    bool hasChildren() const { return !subItems.empty(); }

    void add(const std::string& fullLink);
    // Cuts `localPath` at "/" into nodes below this one; the last segment (the file name) makes no
    // node, so "A/B/index.html" ends at "B". A path without "/" names its own leaf.
    void add(const std::string& fullLink, std::string localPath);
    MenuItem& findOrCreateSubItem(const std::string& itemName);
    // The first child whose name equals `itemName` exactly; null if none.
    MenuItem* findSubItem(const std::string& itemName) const;
    // The path from the root: "Wrenfold > Level 1 > Readers 1-9".
    std::string toString() const;
};

}  // namespace wf
