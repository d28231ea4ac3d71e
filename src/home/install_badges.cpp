// How the grid shows the installations that ReaderInstalls runs: the progress on the cell that
// shows a downloading reader at that moment, and the cell's badge and the Oops popup at the end.

#include "home/install_badges.h"

#include <filesystem>

#include "catalogue/storage_layout.h"
#include "engine/game_object.h"
#include "home/reader_installs.h"
#include "home/ui_icons_menu.h"
#include "home/ui_menu_icon.h"
#include "platform/translations.h"
#include "services/app_services.h"
#include "services/loading_overlay.h"
#include "services/popup_dialog.h"

namespace wf {

namespace {

void showProgress(LoadingOverlay& overlay, const ReaderInstallState& state) {
    if (state.progress)
        overlay.show(*state.progress);
    else
        overlay.hide();
}

}  // namespace

void InstallBadges::showAll(const UIIconsMenu& menu) const {
    const DataTree* level = menu.shownLevel();
    GameObject* container = menu.gridContainer();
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
            showProgress(*overlay, menu.installState(level->name + "/" + item->name));
        else
            overlay->hide();
    }
}

void InstallBadges::changed(const UIIconsMenu& menu, const std::string& readerId) const {
    const ReaderInstallState state = menu.installState(readerId);
    UIMenuIcon* icon = menu.iconShowingReader(readerId);
    const std::string folder = readerFolder(m_services->dataRoot, readerId).value_or(std::string());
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
            icon->showReaderSongBtn(std::filesystem::exists(folder + UIIconsMenu::OWN_SONG_PAGE));
            icon->setStatus(menu.contentKind() == UIIconsMenu::CONTENT_SONGS ? UIMenuIcon::STATUS_SHOWSONGBTNS
                            : menu.inDeleteMode()                            ? UIMenuIcon::STATUS_CANDELETE
                                                                             : UIMenuIcon::STATUS_DOWNLOADED);
            return;
        case ReaderInstallState::Phase::Failed:
            if (PopupDialog* popup = menu.popup())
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
