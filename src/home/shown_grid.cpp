/*
 * Finds the cell that shows a given reader by walking the level's items and the container's
 * children in step, which works because child i shows item i.
 */
#include "home/shown_grid.h"

#include <algorithm>

#include "catalogue/data_tree.h"
#include "engine/game_object.h"
#include "home/ui_menu_icon.h"

namespace wf {

UIMenuIcon* ShownGrid::cellShowing(const std::string& readerId) const {
    if (!level || !container)
        return nullptr;
    const int count = std::min(static_cast<int>(level->subItems.size()), container->childCount());
    for (int idx = 0; idx < count; ++idx) {
        const DataTree& item = *level->subItems[static_cast<size_t>(idx)];
        // An inactive cell does not count as showing its reader.
        if (item.readerData && level->name + "/" + item.name == readerId &&
            container->child(idx)->activeSelf())
            return container->child(idx)->getComponent<UIMenuIcon>();
    }
    return nullptr;
}

}  // namespace wf
