// How the grid shows the installations that ReaderInstalls runs: the progress on the cell that
// shows a downloading reader at that moment, and the cell's badge and the Oops popup at the end.

#include <algorithm>
#include <filesystem>

#include "catalogue/storage_layout.h"
#include "engine/game_object.h"
#include "home/reader_installs.h"
#include "home/ui_icons_menu.h"
#include "home/ui_menu_icon.h"
#include "platform/translations.h"
#include "services/loading_overlay.h"
#include "widgets/ui_popup.h"

namespace wf {

namespace {

constexpr int64_t BYTES_PER_MEGABYTE = 1048576;

}  // namespace

std::string UIIconsMenu::megabyteFigure(int64_t size) {
    return std::to_string(std::max<int64_t>(size, 0) / BYTES_PER_MEGABYTE);
}

ReaderInstallState UIIconsMenu::installState(const std::string& readerId) const {
    const ReaderInstalls* readers = m_parts.installs.get();
    return readers ? readers->state(readerId) : ReaderInstallState{};
}

UIMenuIcon* UIIconsMenu::iconShowingReader(const std::string& readerId) const {
    const DataTree* level = m_shownLevel;
    GameObject* container = gridContainer();
    if (!level || !container)
        return nullptr;
    const int count = std::min(static_cast<int>(level->subItems.size()), container->childCount());
    for (int idx = 0; idx < count; ++idx) {
        const DataTree& item = *level->subItems[static_cast<size_t>(idx)];
        if (item.readerData && level->name + "/" + item.name == readerId &&
            container->child(idx)->activeSelf())
            return container->child(idx)->getComponent<UIMenuIcon>();
    }
    return nullptr;
}

namespace {

void showProgress(LoadingOverlay& overlay, const ReaderInstallState& state) {
    if (state.progress)
        overlay.show(*state.progress);
    else
        overlay.hide();
}

}  // namespace

void UIIconsMenu::showDownloadProgressInCells() {
    const DataTree* level = m_shownLevel;
    GameObject* container = gridContainer();
    if (!level || !container)
        return;
    for (int idx = 0; idx < container->childCount(); ++idx) {
        LoadingOverlay* overlay = container->child(idx)->getComponentInChildren<LoadingOverlay>(true);
        if (!overlay)
            continue;
        const DataTree* item = idx < static_cast<int>(level->subItems.size())
                                   ? level->subItems[static_cast<size_t>(idx)].get()
                                   : nullptr;
        if (item && item->readerData)
            showProgress(*overlay, installState(level->name + "/" + item->name));
        else
            overlay->hide();
    }
}

void UIIconsMenu::onInstallChanged(const std::string& readerId) {
    const ReaderInstallState state = installState(readerId);
    UIMenuIcon* icon = iconShowingReader(readerId);
    const std::string folder = readerFolder(dataRoot(), readerId).value_or(std::string());
    if (icon)
        if (LoadingOverlay* overlay = icon->gameObject()->getComponentInChildren<LoadingOverlay>(true))
            showProgress(*overlay, state);
    switch (state.phase) {
        case ReaderInstallState::Phase::Sizing:
        case ReaderInstallState::Phase::Downloading:
            return;
        case ReaderInstallState::Phase::Installed:
            if (!icon)
                return;
            icon->showReaderSongBtn(std::filesystem::exists(folder + OWN_SONG_PAGE));
            icon->setStatus(m_contentKind == CONTENT_SONGS ? UIMenuIcon::STATUS_SHOWSONGBTNS
                            : m_deleteMode                 ? UIMenuIcon::STATUS_CANDELETE
                                                           : UIMenuIcon::STATUS_DOWNLOADED);
            return;
        case ReaderInstallState::Phase::Failed:
            if (UIPopup* popup = m_parts.popup.get())
                popup->show(tr("Oops!"),
                            trFormat("An error has occurred!\n\n{error}\n\nplease try again later.",
                                     {{"error", state.error}}),
                            nullptr, tr("Ok"), nullptr, tr("Cancel"));
            [[fallthrough]];
        case ReaderInstallState::Phase::Idle:
            // Idle again after a size query or a cancel: only a reader left without its files
            // changes its badge.
            if (icon && !isInstalled(folder))
                icon->setStatus(UIMenuIcon::STATUS_CANDOWNLOAD);
            return;
    }
}

}  // namespace wf
