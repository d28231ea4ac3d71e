/*
 * Turns what is on disk and what ReaderInstalls reports into the badge, song button and progress
 * overlay of the grid's cells. A refill marks each icon and then sets the overlays by position,
 * while a running installation reaches its cell by reader id through the grid's lookup, since
 * cells are reused for other readers. Nothing is remembered here between calls: each one derives
 * its answer again from the folder, the grid and the installation's state.
 */
#include "home/install_badges.h"

#include "catalogue/data_tree.h"
#include "catalogue/naming_rules.h"
#include "catalogue/storage_layout.h"
#include "engine/game_object.h"
#include "home/ui_menu_icon.h"
#include "platform/translations.h"
#include "services/loading_overlay.h"
#include "services/popup_dialog.h"
#include "services/text_files.h"

namespace wf {

namespace {

void showProgress(LoadingOverlay& overlay, const ReaderInstallState& state) {
    // Progress holds a value only while the archive is being fetched, so sizing, unpacking and
    // every ended state hide the overlay. A fraction of 0 still counts as a value and shows it.
    if (state.progress)
        overlay.show(*state.progress);
    else
        overlay.hide();
}

}  // namespace

void InstallBadges::mark(UIMenuIcon& icon, const ShownGrid& grid, const DataTree& level, const DataTree& item,
                         const ReaderInstalls* installs) const {
    const ReaderData* reader = item.readerData ? &*item.readerData : nullptr;
    const std::string id = level.name + "/" + item.name;
    // A name that gives no folder leaves this empty, and the checks below then count the reader as
    // neither installed nor owning a song page.
    const std::string folder = readerFolder(m_services->dataRoot, id).value_or(std::string());
    const bool installed = !folder.empty() && isInstalled(folder);
    icon.showReaderSongBtn(!folder.empty() && fileExists(folder + OWN_SONG_PAGE));

    // The first match wins, so the order matters. A running download is settled before the disk is
    // asked, and a reader that is not installed offers its download even in delete mode, as it has
    // nothing to remove. A version mismatch outranks the song buttons.
    int status = UIMenuIcon::STATUS_DOWNLOADED;
    if (reader && installs && installs->state(id).phase == ReaderInstallState::Phase::Downloading)
        status = UIMenuIcon::STATUS_DOWNLOADED;
    else if (!installed || !reader)
        status = UIMenuIcon::STATUS_CANDOWNLOAD;
    else if (grid.deleteMode)
        status = UIMenuIcon::STATUS_CANDELETE;
    else if (!matchStoredReaderVerWithManifest(*reader, m_services->preferences))
        status = UIMenuIcon::STATUS_CANUPDATE;
    else if (grid.contentKind == CONTENT_SONGS)
        status = UIMenuIcon::STATUS_SHOWSONGBTNS;
    icon.setStatus(status);
}

void InstallBadges::showAll(const ShownGrid& grid, const ReaderInstalls* installs) const {
    const DataTree* level = grid.level;
    GameObject* container = grid.container;
    if (!level || !container)
        return;
    // Cells and sub-items are paired by index. With 12 cells and 9 sub-items, cells 9 to 11 get no
    // item and their overlays are hidden, which clears progress left from an earlier fill.
    for (int idx = 0; idx < container->childCount(); ++idx) {
        LoadingOverlay* overlay = container->child(idx)->getComponentInChildren<LoadingOverlay>(true);
        if (!overlay)
            continue;
        const DataTree* item = idx < static_cast<int>(level->subItems.size())
                                   ? level->subItems[static_cast<size_t>(idx)].get()
                                   : nullptr;
        if (item && item->readerData && installs)
            showProgress(*overlay, installs->state(level->name + "/" + item->name));
        else
            overlay->hide();
    }
}

void InstallBadges::start(const ShownGrid& grid, ReaderInstalls& installs,
                          const ReaderInstalls::Reader& reader) const {
    const std::string id = reader.id();
    // Read before the start, because a second start of a running reader is dropped and leaves its
    // phase at Downloading. Only a change into that phase touches the badge; a start refused for
    // want of data or a folder leaves it alone.
    const bool wasRunning = installs.state(id).phase == ReaderInstalls::Phase::Downloading;
    installs.start(reader);
    // The tapped icon may show another reader by now (the grid was refilled while the question was
    // up); the status goes to the cell that shows this one, if any.
    if (!wasRunning && installs.state(id).phase == ReaderInstalls::Phase::Downloading)
        if (UIMenuIcon* icon = grid.cellShowing(id))
            icon->setStatus(UIMenuIcon::STATUS_ISDOWNLOADING);
}

void InstallBadges::changed(const ShownGrid& grid, const std::string& readerId,
                            const ReaderInstallState& state, PopupDialog* popup) const {
    UIMenuIcon* icon = grid.cellShowing(readerId);
    const std::string folder = readerFolder(m_services->dataRoot, readerId).value_or(std::string());
    if (icon)
        if (LoadingOverlay* overlay = icon->gameObject()->getComponentInChildren<LoadingOverlay>(true))
            showProgress(*overlay, state);
    // Only an ended installation goes past this point to the badge; while one is running, the
    // overlay update above is enough.
    switch (state.phase) {
        case ReaderInstallState::Phase::Sizing:
        case ReaderInstallState::Phase::Downloading:
            return;
        case ReaderInstallState::Phase::Installed:
            if (!icon)
                return;
            icon->showReaderSongBtn(!folder.empty() && fileExists(folder + OWN_SONG_PAGE));
            icon->setStatus(grid.contentKind == CONTENT_SONGS ? UIMenuIcon::STATUS_SHOWSONGBTNS
                            : grid.deleteMode                 ? UIMenuIcon::STATUS_CANDELETE
                                                              : UIMenuIcon::STATUS_DOWNLOADED);
            return;
        case ReaderInstallState::Phase::Failed:
            // The popup does not depend on a cell, so a failure is told even when the grid has
            // moved on to other readers.
            if (popup)
                popup->show(tr("Oops!"),
                            trFormat("An error has occurred!\n\n{error}\n\nplease try again later.",
                                     {{"error", state.error}}),
                            nullptr, tr("Ok"), nullptr, tr("Cancel"));
            // A failure then settles its badge as Idle does, from what the disk holds after the
            // undo.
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
