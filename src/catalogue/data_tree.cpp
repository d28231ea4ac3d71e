/*
 * Turns the flat catalogue into a tree by splitting each reader's id at its slashes and walking
 * down, creating the nodes that are not there yet. Each node owns its children in a list and finds
 * them through a map of plain pointers, so the two must grow together. Parent pointers lead back
 * up for printing a node's full path, and moving a node has to repair them.
 */
#include "catalogue/data_tree.h"

#include "catalogue/readers_manifest.h"

namespace wf {

DataTree::DataTree(std::string a_name) : name(std::move(a_name)) {}

DataTree::DataTree(DataTree&& other) noexcept
    : name(std::move(other.name)),
      subItems(std::move(other.subItems)),
      readerData(std::move(other.readerData)),
      parent(other.parent),
      m_byName(std::move(other.m_byName)) {
    // The moved map stays valid, since its pointers lead to children on the heap that did not
    // move; only their parent pointers still name the old node.
    other.parent = nullptr;
    adoptChildren();
}

DataTree& DataTree::operator=(DataTree&& other) noexcept {
    // Moving a node onto itself would otherwise clear its own parent below.
    if (this != &other) {
        name = std::move(other.name);
        subItems = std::move(other.subItems);
        readerData = std::move(other.readerData);
        parent = other.parent;
        m_byName = std::move(other.m_byName);
        other.parent = nullptr;
        adoptChildren();
    }
    return *this;
}

void DataTree::adoptChildren() {
    for (auto& child : subItems)
        child->parent = this;
}

void DataTree::add(const ReaderData& data) {
    // A reader without an id lands on a nameless leaf below this node rather than being lost.
    add(data, data.id.value_or(std::string()));
}

// For "A/B" the first pass steps to child A and the second to B, which gets the data; "A//B"
// passes through a child with an empty name.
void DataTree::add(const ReaderData& data, std::string_view localPath) {
    DataTree* node = this;
    for (;;) {
        auto slash = localPath.find('/');
        node = &node->findOrCreateSubItem(localPath.substr(0, slash));
        if (slash == std::string_view::npos)
            break;
        localPath.remove_prefix(slash + 1);
    }
    node->readerData = data;
}

DataTree& DataTree::findOrCreateSubItem(std::string_view name) {
    if (DataTree* found = findSubItem(name))
        return *found;
    auto child = std::make_unique<DataTree>(std::string(name));
    child->parent = this;
    // The pointer is taken before the list receives ownership, and it stays good when the list
    // grows.
    m_byName.emplace(child->name, child.get());
    subItems.push_back(std::move(child));
    return *subItems.back();
}

DataTree* DataTree::findSubItem(std::string_view name) {
    auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : it->second;
}

const DataTree* DataTree::findSubItem(std::string_view name) const {
    return const_cast<DataTree*>(this)->findSubItem(name);
}

// Walks as adding does but creates nothing, stopping with null at the first missing name.
const DataTree* DataTree::findPath(std::string_view localPath) const {
    const DataTree* node = this;
    for (;;) {
        const auto slash = localPath.find('/');
        node = node->findSubItem(localPath.substr(0, slash));
        if (!node || slash == std::string_view::npos)
            return node;
        localPath.remove_prefix(slash + 1);
    }
}

std::string DataTree::toString() const {
    std::string text = name;
    // Each ancestor is put in front, so the root ends up first.
    for (const DataTree* node = parent; node; node = node->parent)
        text = node->name + " > " + text;
    return text;
}

DataTree buildDataTree(const ReadersManifest& manifest, std::string rootName) {
    DataTree root(std::move(rootName));
    for (const ReaderData& reader : manifest.readers)
        root.add(reader);
    return root;
}

}  // namespace wf
