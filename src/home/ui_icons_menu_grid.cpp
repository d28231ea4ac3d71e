// The icon grid: one level's readers as reused cover cells with their status badges, the taps on
// them and delete mode.

#include "catalogue/storage_layout.h"
#include "engine/game_object.h"
#include "engine/layout_group.h"
#include "engine/log.h"
#include "home/home_screen_wiring.h"
#include "home/reader_installs.h"
#include "home/ui_icons_menu.h"
#include "home/ui_icons_menu_tabs.h"
#include "home/ui_menu_icon.h"
#include "platform/preferences.h"
#include "services/gate_purpose.h"
#include "services/text_files.h"

namespace wf {

void UIIconsMenu::showMenuItems(const DataTree* parentItem) {
    if (!parentItem)
        return;
    GameObject* container = gridContainer();
    if (!container) {
        Log::error("showMenuItems: the grid has no template icon");
        return;
    }

    const int rows = displayRows(preferences());
    if (GridLayout* grid = m_parts.gridLayout.get()) {
        grid->constraintCount = rows;
        grid->cellSize = rows == 1 ? Vec2{510, 680} : Vec2{400, 500};
    }
    Log::info("showMenuItems: " + parentItem->name + " persistentDataPath=" + m_services->dataRoot);

    if (parentItem->parent)
        if (UIIconsMenuTabs* tabs = m_parts.menuTabs.get())
            tabs->showSiblingTabsOf(parentItem);

    m_shownLevel = parentItem;
    if (m_cells.show(*this, m_parts, *parentItem, cellFill()))
        m_installBadges.showAll(shownGrid(), readerInstalls());
}

GridCells::FillCell UIIconsMenu::cellFill() const {
    return [this](UIMenuIcon& icon, const DataTree& level, const DataTree& item) {
        icon.setCoverFrom(coversFolder(m_services->dataRoot),
                          item.readerData ? item.readerData->cover.value_or(std::string()) : std::string());
        icon.setLabelText("");
        m_installBadges.mark(icon, shownGrid(), level, item, readerInstalls());
    };
}

void UIIconsMenu::update() {
    // Before the step pass, not a step of it: the pop-ins the fill starts go to the front of the
    // list, which would make a pass under way skip the ones already running.
    if (m_cells.update(*this, m_parts, cellFill()))
        m_installBadges.showAll(shownGrid(), readerInstalls());
    BaseUtilsMono::update();
}

void UIIconsMenu::singleRowDisplay() {
    storeDisplayRows(1);
    showMenuItems(m_shownLevel);
}

void UIIconsMenu::doubleRowsDisplay() {
    storeDisplayRows(2);
    showMenuItems(m_shownLevel);
}

void UIIconsMenu::storeDisplayRows(int rows) {
    // The grid reads the rows from the store: one that could not keep them keeps its old layout.
    if (Result<> stored = preferences().setInt(std::string(PREF_DISPLAY_ROWS), rows); !stored)
        Log::warning("The grid stays as it was: " + stored.error());
}

// The bounce is the grid's; what the tap then does is CoverTaps' decision.
void UIIconsMenu::onMenuThumbnailClick(GameObject* obj) {
    if (!obj)
        return;
    bounceFx(obj, 0, 1, 0.3f, [this, target = Ref<GameObject>(obj)] {
        if (GameObject* o = target.get())
            onMenuThumbnailClick(o, -1);
    });
}

void UIIconsMenu::onMenuThumbnailClick(GameObject* obj, int songId) {
    m_coverTaps.decide(coverTapScreenOf(*this), obj, songId);
}

void UIIconsMenu::onDeletePressed(GameObject* btnRef) {
    // A child could otherwise remove every reader; leaving delete mode needs no grown-up.
    if (links().gatesEveryExit() && !m_deleteMode) {
        links().guardExit(GATE_FOR_REMOVING,
                          [this, btn = Ref<GameObject>(btnRef)] { toggleDeleteMode(btn.get()); });
        return;
    }
    toggleDeleteMode(btnRef);
}

void UIIconsMenu::toggleDeleteMode(GameObject* btnRef) {
    m_deleteMode = !m_deleteMode;
    showMenuItems(m_shownLevel);
    bounceDeleteButton(btnRef, ++m_deleteBounceRun);
}

void UIIconsMenu::bounceDeleteButton(GameObject* btn, int run) {
    // One bounce every 0.5 s while delete mode lasts; switching it back on starts a new run and
    // ends the old one, so the bounces never pile up.
    bounceFx(btn, 0, 1, 0.5f, [this, target = Ref<GameObject>(btn), run] {
        if (m_deleteMode && run == m_deleteBounceRun)
            if (GameObject* b = target.get())
                bounceDeleteButton(b, run);
    });
}

}  // namespace wf
