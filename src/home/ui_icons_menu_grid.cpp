// The icon grid: one level's readers as reused cover cells with their status badges.

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "catalogue/naming_rules.h"
#include "catalogue/storage_layout.h"
#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/layout_group.h"
#include "engine/log.h"
#include "engine/scroll_rect.h"
#include "home/ui_icons_menu.h"
#include "home/ui_icons_menu_tabs.h"
#include "home/ui_menu_icon.h"
#include "platform/preferences.h"

namespace wf {

namespace {

bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The reader's own song page, relative to its folder; where it exists the icon offers it.
constexpr const char* READER_SONG_PAGE = "/assets/pages/songs/song_as_sent/U01/P28/2/index.html";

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
    return readerFolder(dataRoot, level.name + "/" + item.name).value_or(std::string());
}

void UIIconsMenu::resetGridScroll() {
    if (ScrollRect* scroll = gridScroll.get()) {
        scroll->stopMovement();
        scroll->setHorizontalNormalizedPosition(0);
    }
}

void UIIconsMenu::showMenuItems(const DataTree* parentItem) {
    if (!parentItem)
        return;
    GameObject* tmpl = templateIcon.get();
    GameObject* container = tmpl ? tmpl->parent() : nullptr;
    if (!container) {
        Log::error("showMenuItems: the grid has no template icon");
        return;
    }

    const int rows = preferences ? displayRows(*preferences) : 1;
    if (GridLayout* grid = gridLayout.get()) {
        grid->constraintCount = rows;
        grid->cellSize = rows == 1 ? Vec2{510, 680} : Vec2{400, 500};
    }
    Log::info("showMenuItems: " + parentItem->name + " persistentDataPath=" + dataRoot);

    if (parentItem->parent)
        if (UIIconsMenuTabs* tabs = menuTabs.get())
            tabs->showSiblingTabsOf(parentItem);

    while (!thumbFxHaltFns.empty()) {
        HaltFn halt = std::move(thumbFxHaltFns.back());
        thumbFxHaltFns.pop_back();
        if (halt)
            halt();
    }

    const std::string coversDir = coversFolder(dataRoot);
    const int count = static_cast<int>(parentItem->subItems.size());
    for (int idx = 0; idx < count; ++idx) {
        const DataTree& item = *parentItem->subItems[static_cast<size_t>(idx)];
        GameObject* cell =
            idx < container->childCount() ? container->child(idx) : instantiate(tmpl, container);
        cell->setActive(true);
        UIMenuIcon* icon = cell->getComponent<UIMenuIcon>();
        if (!icon)
            continue;

        const ReaderData* reader = item.readerData ? &*item.readerData : nullptr;
        const std::string cover = reader && reader->cover ? *reader->cover : std::string();
        if (coverPathInside(cover)) {
            icon->setImageFromLocalFile(joinPath(coversDir, cover));
        } else {
            Log::warning("Image file not found! : " + joinPath(coversDir, cover));
            icon->showPlaceholder();
        }
        icon->setLabelText("");

        const std::string folder = readerFolderOf(*parentItem, item);
        const bool installed = !folder.empty() && isInstalled(folder);
        icon->showReaderSongBtn(!folder.empty() && fileExists(folder + READER_SONG_PAGE));

        int status = UIMenuIcon::STATUS_DOWNLOADED;
        if (reader && std::find(isDownloading.begin(), isDownloading.end(), reader) != isDownloading.end())
            status = UIMenuIcon::STATUS_DOWNLOADED;
        else if (!installed || !reader)
            status = UIMenuIcon::STATUS_CANDOWNLOAD;
        else if (deleteMode)
            status = UIMenuIcon::STATUS_CANDELETE;
        else if (!preferences || !matchStoredReaderVerWithManifest(*reader, *preferences))
            status = UIMenuIcon::STATUS_CANUPDATE;
        else if (isShowing == CONTENT_SONGS)
            status = UIMenuIcon::STATUS_SHOWSONGBTNS;
        icon->setStatus(status);

        if (cell->childCount() > 0)
            thumbFxHaltFns.push_back(popInFx(cell->child(0), static_cast<float>(idx) * 0.1f, 1, 2, nullptr));
    }
    for (int i = count; i < container->childCount(); ++i) {
        GameObject* surplus = container->child(i);
        surplus->setActive(false);
        // A hidden cell lets go of its cover, so the cache may drop pictures no one sees.
        if (UIMenuIcon* icon = surplus->getComponent<UIMenuIcon>())
            icon->showPlaceholder();
    }

    currentMenuItem = parentItem;
    showDownloadProgressInCells();
    resetGridScroll();
}

void UIIconsMenu::singleRowDisplay() {
    if (preferences)
        preferences->setInt(std::string(PREF_DISPLAY_ROWS), 1);
    showMenuItems(currentMenuItem);
}

void UIIconsMenu::doubleRowsDisplay() {
    if (preferences)
        preferences->setInt(std::string(PREF_DISPLAY_ROWS), 2);
    showMenuItems(currentMenuItem);
}

}  // namespace wf
