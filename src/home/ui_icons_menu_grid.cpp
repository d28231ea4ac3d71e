// The icon grid: one level's readers as reused cover cells with their status badges, the taps on
// them and delete mode.

#include <algorithm>
#include <filesystem>

#include "catalogue/naming_rules.h"
#include "catalogue/storage_layout.h"
#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/layout_group.h"
#include "engine/log.h"
#include "engine/scroll_rect.h"
#include "engine/time.h"
#include "home/cover_cache.h"
#include "home/reader_installs.h"
#include "home/ui_icons_menu.h"
#include "home/ui_icons_menu_tabs.h"
#include "home/ui_menu_icon.h"
#include "platform/preferences.h"
#include "services/gate_purpose.h"
#include "services/text_files.h"

namespace wf {

namespace {

// A cover path from the catalogue stays inside the covers folder: one that is absolute or climbs
// out would have the screen read any file on the device.
bool coverPathInside(const std::string& cover) {
    const std::filesystem::path p(cover);
    if (cover.empty() || p.is_absolute())
        return false;
    return std::none_of(p.begin(), p.end(), [](const std::filesystem::path& part) { return part == ".."; });
}

}  // namespace

std::string UIIconsMenu::readerFolderOf(const DataTree& level, const DataTree& item) const {
    return readerFolder(m_services->dataRoot, level.name + "/" + item.name).value_or(std::string());
}

GameObject* UIIconsMenu::gridContainer() const {
    GameObject* tmpl = m_parts.templateIcon.get();
    return tmpl ? tmpl->parent() : nullptr;
}

void UIIconsMenu::resetGridScroll() {
    if (ScrollRect* scroll = m_parts.gridScroll.get()) {
        scroll->stopMovement();
        scroll->setHorizontalNormalizedPosition(0);
    }
}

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

    while (!m_thumbFxHaltFns.empty()) {
        HaltFn halt = std::move(m_thumbFxHaltFns.back());
        m_thumbFxHaltFns.pop_back();
        if (halt)
            halt();
    }

    m_gridFill.reset();  // a fill still under way for the previous level stops here

    const int count = static_cast<int>(parentItem->subItems.size());
    for (int i = count; i < container->childCount(); ++i) {
        GameObject* surplus = container->child(i);
        surplus->setActive(false);
        // A hidden cell lets go of its cover, so the cache may drop pictures no one sees.
        if (UIMenuIcon* icon = surplus->getComponent<UIMenuIcon>())
            icon->showPlaceholder();
    }
    m_shownLevel = parentItem;
    resetGridScroll();

    // The cells are filled under the frame budget; a large level goes on over the next frames,
    // well ahead of the staggered entrances, which reach one cell every 0.1 s.
    GridFill fill{parentItem, 0, time().time(), time().frameCount()};
    fill.next = fillGridCells(parentItem, 0, fill.started);
    if (fill.next >= count)
        m_installBadges.showAll(shownGrid(), readerInstalls());
    else
        m_gridFill = fill;
}

void UIIconsMenu::continueGridFill() {
    // A level shown by a tap earlier in this frame has had this frame's budget.
    if (!m_gridFill || m_gridFill->frame == time().frameCount())
        return;
    GridFill& fill = *m_gridFill;
    fill.next = fillGridCells(fill.level, fill.next, fill.started);
    if (fill.next < static_cast<int>(fill.level->subItems.size()))
        return;
    m_gridFill.reset();
    m_installBadges.showAll(shownGrid(), readerInstalls());
}

int UIIconsMenu::fillGridCells(const DataTree* parentItem, int from, double started) {
    GameObject* container = gridContainer();
    const int count = static_cast<int>(parentItem->subItems.size());
    if (!container)
        return count;
    const std::string coversDir = coversFolder(m_services->dataRoot);
    const int onScreen =
        CoverViewport::cellsOnFirstScreen(m_parts.gridLayout.get(), m_parts.gridScroll.get());
    const FrameBudget budget(time(), GRID_FILL_BUDGET);
    m_coverViewport.filled(time().frameCount());
    int idx = from;
    while (idx < count) {
        const DataTree& item = *parentItem->subItems[static_cast<size_t>(idx)];
        GameObject* cell = idx < container->childCount() ? container->child(idx)
                                                         : instantiate(m_parts.templateIcon.get(), container);
        cell->setActive(true);
        UIMenuIcon* icon = cell->getComponent<UIMenuIcon>();
        if (icon) {
            // Until the layout has placed it, a cell counts as on screen by its position.
            icon->setOnScreen(idx < onScreen);
            fillCell(*icon, *parentItem, item, coversDir);
        }
        if (cell->childCount() > 0) {
            const double delay = std::max(0.0, idx * 0.1 - (time().time() - started));
            m_thumbFxHaltFns.push_back(popInFx(cell->child(0), static_cast<float>(delay), 1, 2, nullptr));
        }
        ++idx;
        if (budget.spent())
            break;
    }
    return idx;
}

void UIIconsMenu::fillCell(UIMenuIcon& icon, const DataTree& level, const DataTree& item,
                           const std::string& coversDir) {
    const ReaderData* reader = item.readerData ? &*item.readerData : nullptr;
    const std::string cover = reader && reader->cover ? *reader->cover : std::string();
    if (coverPathInside(cover)) {
        icon.setImageFromLocalFile(joinPath(coversDir, cover));
    } else {
        Log::warning("Image file not found! : " + joinPath(coversDir, cover));
        icon.showPlaceholder();
    }
    icon.setLabelText("");

    const std::string folder = readerFolderOf(level, item);
    const bool installed = !folder.empty() && isInstalled(folder);
    icon.showReaderSongBtn(!folder.empty() && fileExists(folder + OWN_SONG_PAGE));

    int status = UIMenuIcon::STATUS_DOWNLOADED;
    const ReaderInstalls* installs = readerInstalls();
    if (reader && installs &&
        installs->state(level.name + "/" + item.name).phase == ReaderInstallState::Phase::Downloading)
        status = UIMenuIcon::STATUS_DOWNLOADED;
    else if (!installed || !reader)
        status = UIMenuIcon::STATUS_CANDOWNLOAD;
    else if (m_deleteMode)
        status = UIMenuIcon::STATUS_CANDELETE;
    else if (!matchStoredReaderVerWithManifest(*reader, preferences()))
        status = UIMenuIcon::STATUS_CANUPDATE;
    else if (m_contentKind == CONTENT_SONGS)
        status = UIMenuIcon::STATUS_SHOWSONGBTNS;
    icon.setStatus(status);
}

void UIIconsMenu::update() {
    // Before the step pass, not a step of it: the pop-ins the fill starts go to the front of the
    // list, which would make a pass under way skip the ones already running.
    if (GameObject* container = gridContainer())
        m_coverViewport.update(container, m_parts.gridScroll.get(), m_parts.coverCache.get(),
                               time().frameCount());
    continueGridFill();
    BaseUtilsMono::update();
}

void UIIconsMenu::askAgainForCovers() {
    CoverViewport::askAgainForCovers(gridContainer());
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
