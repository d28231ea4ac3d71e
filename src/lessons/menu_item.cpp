/*
 * Builds the text menu's tree out of slash-separated paths. Each added path is walked down from
 * the receiving node, reusing a child of the same name or creating one, so paths with a common
 * beginning share its nodes. The full link is stored where the walk ends.
 */
#include "lessons/menu_item.h"

#include "engine/log.h"

namespace wf {

MenuItem::MenuItem(std::string a_name) : name(std::move(a_name)) {}

void MenuItem::add(const std::string& fullLink) {
    add(fullLink, fullLink);
}

void MenuItem::add(const std::string& fullLink, std::string localPath) {
    if (localPath.empty()) {
        Log::warning("MenuItem.add: an empty path makes no entry");
        return;
    }
    MenuItem* node = this;
    // Without a slash the loop below never runs, and the link would land on this node itself.
    if (localPath.find('/') == std::string::npos) {
        node = &node->findOrCreateSubItem(localPath);
    }
    while (localPath.find('/') != std::string::npos) {
        const std::string first = localPath.substr(0, localPath.find('/'));
        node = &node->findOrCreateSubItem(first);
        localPath.erase(0, first.size() + 1);
    }
    // A later path ending at the same node replaces the link stored earlier.
    node->URLlink = fullLink;
}

MenuItem& MenuItem::findOrCreateSubItem(const std::string& itemName) {
    if (MenuItem* found = findSubItem(itemName))
        return *found;
    auto item = std::make_unique<MenuItem>(itemName);
    item->parent = this;
    subItems.push_back(std::move(item));
    return *subItems.back();
}

MenuItem* MenuItem::findSubItem(const std::string& itemName) const {
    for (const auto& item : subItems) {
        if (item->name == itemName)
            return item.get();
    }
    return nullptr;
}

std::string MenuItem::toString() const {
    return parent ? parent->toString() + " > " + name : name;
}

}  // namespace wf
