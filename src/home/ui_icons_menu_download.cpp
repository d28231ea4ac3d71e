// The grid's look-ups of the installations: a reader's state and the cell that shows it.

#include <algorithm>

#include "engine/game_object.h"
#include "home/reader_installs.h"
#include "home/ui_icons_menu.h"
#include "home/ui_menu_icon.h"

namespace wf {

// Without an installations part a default-constructed state comes back, so callers need no null
// check of their own.
ReaderInstallState UIIconsMenu::installState(const std::string& readerId) const {
    const ReaderInstalls* readers = m_parts.installs.get();
    return readers ? readers->state(readerId) : ReaderInstallState{};
}

UIMenuIcon* UIIconsMenu::iconShowingReader(const std::string& readerId) const {
    const DataTree* level = m_shownLevel;
    GameObject* container = gridContainer();
    if (!level || !container)
        return nullptr;
    // Cells are reused, so their number can differ from the level's; the smaller count keeps both
    // indexes in range: 3 items and 8 cells check cells 0 to 2.
    const int count = std::min(static_cast<int>(level->subItems.size()), container->childCount());
    for (int idx = 0; idx < count; ++idx) {
        const DataTree& item = *level->subItems[static_cast<size_t>(idx)];
        // Reader "b" in level "A" matches "A/b".
        if (item.readerData && level->name + "/" + item.name == readerId &&
            container->child(idx)->activeSelf())
            return container->child(idx)->getComponent<UIMenuIcon>();
    }
    return nullptr;
}

}  // namespace wf
