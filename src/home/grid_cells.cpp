#include "home/grid_cells.h"

#include <algorithm>

#include "catalogue/data_tree.h"
#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/layout_group.h"
#include "engine/scroll_rect.h"
#include "engine/time.h"
#include "home/home_screen_parts.h"
#include "home/ui_menu_icon.h"
#include "services/effects.h"

namespace wf {

GameObject* GridCells::container(const HomeScreenParts& parts) {
    GameObject* tmpl = parts.templateIcon.get();
    return tmpl ? tmpl->parent() : nullptr;
}

void GridCells::resetScroll(const HomeScreenParts& parts) {
    if (ScrollRect* scroll = parts.gridScroll.get()) {
        scroll->stopMovement();
        scroll->setHorizontalNormalizedPosition(0);
    }
}

bool GridCells::show(Effects& owner, const HomeScreenParts& parts, const DataTree& level,
                     const FillCell& fill) {
    haltAll(m_entrances);
    m_fill.reset();  // a fill still under way for the previous level stops here

    GameObject* cells = container(parts);
    const int count = static_cast<int>(level.subItems.size());
    for (int i = count; i < cells->childCount(); ++i) {
        GameObject* surplus = cells->child(i);
        surplus->setActive(false);
        // A hidden cell lets go of its cover, so the cache may drop pictures no one sees.
        if (UIMenuIcon* icon = surplus->getComponent<UIMenuIcon>())
            icon->showPlaceholder();
    }
    resetScroll(parts);

    // The cells are filled under the frame budget; a large level goes on over the next frames,
    // well ahead of the staggered entrances, which reach one cell every 0.1 s.
    Fill next{&level, 0, owner.time().time(), owner.time().frameCount()};
    next.next = fillFrom(owner, parts, level, 0, next.started, fill);
    if (next.next >= count)
        return true;
    m_fill = next;
    return false;
}

bool GridCells::update(Effects& owner, const HomeScreenParts& parts, const FillCell& fill) {
    if (GameObject* cells = container(parts))
        m_viewport.update(cells, parts.gridScroll.get(), parts.coverCache.get(), owner.time().frameCount());
    // A level shown by a tap earlier in this frame has had this frame's budget.
    if (!m_fill || m_fill->frame == owner.time().frameCount())
        return false;
    Fill& going = *m_fill;
    going.next = fillFrom(owner, parts, *going.level, going.next, going.started, fill);
    if (going.next < static_cast<int>(going.level->subItems.size()))
        return false;
    m_fill.reset();
    return true;
}

int GridCells::fillFrom(Effects& owner, const HomeScreenParts& parts, const DataTree& level, int from,
                        double started, const FillCell& fill) {
    GameObject* cells = container(parts);
    const int count = static_cast<int>(level.subItems.size());
    if (!cells)
        return count;
    const Time& time = owner.time();
    const int onScreen = CoverViewport::cellsOnFirstScreen(parts.gridLayout.get(), parts.gridScroll.get());
    const FrameBudget budget(time, GRID_FILL_BUDGET);
    m_viewport.filled(time.frameCount());
    int idx = from;
    while (idx < count) {
        const DataTree& item = *level.subItems[static_cast<size_t>(idx)];
        GameObject* cell =
            idx < cells->childCount() ? cells->child(idx) : instantiate(parts.templateIcon.get(), cells);
        cell->setActive(true);
        if (UIMenuIcon* icon = cell->getComponent<UIMenuIcon>()) {
            // Until the layout has placed it, a cell counts as on screen by its position.
            icon->setOnScreen(idx < onScreen);
            fill(*icon, level, item);
        }
        if (cell->childCount() > 0) {
            const double delay = std::max(0.0, idx * 0.1 - (time.time() - started));
            m_entrances.push_back(owner.popInFx(cell->child(0), static_cast<float>(delay), 1, 2, nullptr));
        }
        ++idx;
        if (budget.spent())
            break;
    }
    return idx;
}

}  // namespace wf
