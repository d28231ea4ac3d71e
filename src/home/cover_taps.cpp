// What a tap on a cover does: open an installed, current reader by content kind, or ask before
// downloading, updating or removing one. Every change is confirmed in the popup.

#include "home/cover_taps.h"

#include <algorithm>

#include "catalogue/data_tree.h"
#include "catalogue/naming_rules.h"
#include "catalogue/storage_layout.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "home/ui_menu_icon.h"
#include "platform/preferences.h"
#include "platform/translations.h"
#include "services/popup_dialog.h"
#include "services/text_files.h"

namespace wf {

namespace {

// What a question's actions need; the reader entry lives in the catalogue tree for the process.
struct TappedReader {
    std::string levelName;
    std::string readerName;
    std::string folder;
    // Points into the catalogue tree, so copying a TappedReader into a callback does not copy the
    // reader's data.
    const ReaderData* reader = nullptr;

    ReaderInstalls::Reader installing() const { return {levelName, readerName, reader}; }
    // Level and reader joined by a slash, the key by which ReaderInstalls::state and
    // ShownGrid::cellShowing are asked about this reader.
    std::string id() const { return levelName + "/" + readerName; }
};

void openInstalled(const CoverTapScreen& screen, int contentKind, const TappedReader& tapped, int songId) {
    if (!screen.open)
        return;
    const std::string fileUrl = "file://" + tapped.folder;
    switch (contentKind) {
        case CONTENT_READERS:
            screen.open(fileUrl + READER_PAGE, tapped.reader->id);
            return;
        case CONTENT_FLASHCARDS:
            screen.open(fileUrl + FLASHCARDS_PAGE, std::nullopt);
            return;
        case CONTENT_SONGS:
            // 0 and 2 have pages of their own; any other value, so both 1 and the cover's -1,
            // means the reader's own song, which is opened only if its page is on disk. The check
            // uses the plain path, the page is opened by its file URL.
            if (songId == 0)
                screen.open(fileUrl + ABC_SONG_PAGE, std::nullopt);
            else if (songId == 2)
                screen.open(fileUrl + GOODBYE_SONG_PAGE, std::nullopt);
            else if (fileExists(tapped.folder + OWN_SONG_PAGE))
                screen.open(fileUrl + OWN_SONG_PAGE, std::nullopt);
            return;
        default:
            return;
    }
}

void askToRemove(const CoverTapScreen& screen, PopupDialog& popup, const TappedReader& tapped) {
    popup.show(
        trFormat("Remove {reader}", {{"reader", tapped.readerName}}),
        trFormat("Do you wish to uninstall {reader} from your device?", {{"reader", tapped.readerName}}),
        [screen, tapped] {
            if (!screen.remove)
                return;
            // The removal ends frames later, so just the id is carried over and the grid is asked
            // for afresh. If no cell shows the reader by then, no status needs changing.
            screen.remove(tapped.folder, [screen, id = tapped.id()] {
                if (!screen.shownGrid)
                    return;
                if (UIMenuIcon* icon = screen.shownGrid().cellShowing(id))
                    icon->setStatus(UIMenuIcon::STATUS_CANDOWNLOAD);
            });
        },
        tr("Ok"), [] {}, tr("Cancel"));
}

void askToDownload(const CoverTapScreen& screen, PopupDialog& popup, const TappedReader& tapped,
                   int64_t size) {
    const ReaderInstalls* installs = screen.installs.get();
    // Counted when the question is built: 2 running puts "2 readers are downloading." above it, 1
    // the wording for another reader, and 0 or no installations adds nothing. The text does not
    // follow later changes.
    const size_t running = installs ? installs->running() : 0;
    std::string body;
    if (running > 1)
        body = trFormat("{count} readers are downloading.\n\n", {{"count", std::to_string(running)}});
    else if (running == 1)
        body = tr("Another reader is downloading.\n\n");
    body += trFormat("Will you download and unzip\n{reader} now?\nDownload size is {size}MBs.",
                     {{"reader", tapped.readerName}, {"size", CoverTaps::megabyteFigure(size)}});
    popup.show(
        trFormat("{reader} not downloaded", {{"reader", tapped.readerName}}), body,
        [screen, tapped] {
            if (screen.install)
                screen.install(tapped.installing());
        },
        tr("Yes"), [] {}, tr("No"));
}

void askToUpdate(const CoverTapScreen& screen, PopupDialog& popup, const TappedReader& tapped, int64_t size) {
    popup.show(
        trFormat("Update {reader}", {{"reader", tapped.readerName}}),
        trFormat("A newer version of {reader} is available!\n Update size is {size}MBs.\nDownload now?",
                 {{"reader", tapped.readerName}, {"size", CoverTaps::megabyteFigure(size)}}),
        [screen, tapped] {
            // Without a way to remove the old files the update stops here, and nothing is
            // installed over them.
            if (!screen.remove)
                return;
            // The old files go first, so nothing of the old version is left among the new.
            screen.remove(tapped.folder, [screen, tapped] {
                // decide asks for an update only outside delete mode, so this matters when the
                // mode was switched on while the question was open.
                if (screen.leaveDeleteMode)
                    screen.leaveDeleteMode();
                // Installing waits for the removal's done callback; started alongside it, the new
                // files would land in a folder still being emptied.
                if (screen.install)
                    screen.install(tapped.installing());
            });
        },
        tr("Ok"), [] {}, tr("Cancel"));
}

// Asks the archive's size, then `question` in the popup as it is when the answer comes; nothing
// without the installations.
using SizedQuestion = void (*)(const CoverTapScreen&, PopupDialog&, const TappedReader&, int64_t);
// The question is a plain function pointer, and screen and tapped are captured by value, so
// nothing in the callback refers to the stack of the tap that started the query.
void askWithSize(const CoverTapScreen& screen, const TappedReader& tapped, SizedQuestion question) {
    if (ReaderInstalls* installs = screen.installs.get())
        installs->size(tapped.installing(), [screen, tapped, question](int64_t size) {
            if (PopupDialog* popup = screen.popup.get())
                question(screen, *popup, tapped, size);
        });
}

}  // namespace

std::string CoverTaps::megabyteFigure(int64_t size) {
    constexpr int64_t BYTES_PER_MEGABYTE = 1048576;
    // The division drops the fraction: 5767168 bytes (5.5 megabytes) gives "5" and 1048575 gives
    // "0". The clamp keeps a negative size from showing as a negative figure.
    return std::to_string(std::max<int64_t>(size, 0) / BYTES_PER_MEGABYTE);
}

void CoverTaps::decide(const CoverTapScreen& screen, GameObject* obj, int songId) const {
    const ShownGrid grid = screen.shownGrid ? screen.shownGrid() : ShownGrid{};
    // The parent check comes before the sibling index is used: that index matches a place in the
    // level's list only for direct children of the grid's container.
    if (!obj || !grid.level || !grid.container || obj->parent() != grid.container)
        return;
    const DataTree& level = *grid.level;
    // The third cell has index 2 and stands for subItems[2], so the cells must keep the order of
    // the level's items. The range check covers cells beyond the end of that list.
    const int position = obj->siblingIndex();
    if (position < 0 || position >= static_cast<int>(level.subItems.size()))
        return;
    const DataTree& item = *level.subItems[static_cast<size_t>(position)];
    if (!item.readerData)
        return;

    const std::string folder =
        readerFolder(m_services->dataRoot, level.name + "/" + item.name).value_or(std::string());
    const TappedReader tapped{level.name, item.name, folder, &*item.readerData};
    // Stops here because an empty folder would otherwise go on to isInstalled and, through the
    // questions, to the removal.
    if (tapped.folder.empty()) {
        Log::warning("onMenuThumbnailClick: no reader folder for " + level.name + "/" + item.name);
        return;
    }

    if (isInstalled(tapped.folder)) {
        // Delete mode is tested before the version, so an outdated reader can be removed without
        // being updated first. Song buttons lead to the same question as the cover here.
        if (grid.deleteMode) {
            if (PopupDialog* popup = screen.popup.get())
                askToRemove(screen, *popup, tapped);
            return;
        }
        if (matchStoredReaderVerWithManifest(*tapped.reader, m_services->preferences)) {
            openInstalled(screen, grid.contentKind, tapped, songId);
            return;
        }
        askWithSize(screen, tapped, askToUpdate);
        return;
    }

    // A reader still downloading is not installed yet, so without this check a second tap would
    // offer the same download again.
    if (const ReaderInstalls* installs = screen.installs.get();
        installs && installs->state(tapped.id()).phase == ReaderInstalls::Phase::Downloading)
        return;
    askWithSize(screen, tapped, askToDownload);
}

}  // namespace wf
