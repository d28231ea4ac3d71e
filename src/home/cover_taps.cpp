// What a tap on a cover does: open an installed, current reader by content kind, or ask before
// downloading, updating or removing one. Every change is confirmed in the popup.

#include "home/cover_taps.h"

#include <algorithm>

#include "catalogue/naming_rules.h"
#include "catalogue/storage_layout.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "home/reader_installs.h"
#include "home/ui_icons_menu.h"
#include "home/ui_menu_icon.h"
#include "platform/preferences.h"
#include "platform/translations.h"
#include "services/app_services.h"
#include "services/popup_dialog.h"
#include "services/text_files.h"

namespace wf {

namespace {

// What a question's actions need; the reader entry lives in the catalogue tree for the process.
struct TappedReader {
    Ref<GameObject> cell;
    std::string levelName;
    std::string readerName;
    std::string folder;
    const ReaderData* reader = nullptr;

    ReaderInstalls::Reader installing() const { return {levelName, readerName, reader}; }
    std::string id() const { return levelName + "/" + readerName; }
};

void openInstalled(UIIconsMenu& menu, const TappedReader& tapped, int songId) {
    const std::string fileUrl = "file://" + tapped.folder;
    auto launch = [&menu](const std::string& url, const std::optional<std::string>& readerId) {
        menu.Launch(url, READER_ASPECT, readerId);
    };
    switch (menu.contentKind()) {
        case CONTENT_READERS:
            launch(fileUrl + READER_PAGE, tapped.reader->id);
            return;
        case CONTENT_FLASHCARDS:
            launch(fileUrl + FLASHCARDS_PAGE, std::nullopt);
            return;
        case CONTENT_SONGS:
            if (songId == 0)
                launch(fileUrl + ABC_SONG_PAGE, std::nullopt);
            else if (songId == 2)
                launch(fileUrl + GOODBYE_SONG_PAGE, std::nullopt);
            else if (fileExists(tapped.folder + OWN_SONG_PAGE))
                launch(fileUrl + OWN_SONG_PAGE, std::nullopt);
            return;
        default:
            return;
    }
}

// The archive's size for a question; nothing without the installations.
void askSize(UIIconsMenu& menu, const TappedReader& tapped, SizeCallback answer) {
    if (ReaderInstalls* installs = menu.readerInstalls())
        installs->size(tapped.installing(), std::move(answer));
}

void askToRemove(UIIconsMenu& menu, PopupDialog& popup, const TappedReader& tapped) {
    popup.show(
        trFormat("Remove {reader}", {{"reader", tapped.readerName}}),
        trFormat("Do you wish to uninstall {reader} from your device?", {{"reader", tapped.readerName}}),
        [self = Ref<UIIconsMenu>(&menu), tapped] {
            UIIconsMenu* m = self.get();
            if (!m)
                return;
            m->removeReader(tapped.folder, [m, id = tapped.id()] {
                if (UIMenuIcon* icon = m->shownGrid().cellShowing(id))
                    icon->setStatus(UIMenuIcon::STATUS_CANDOWNLOAD);
            });
        },
        tr("Ok"), [] {}, tr("Cancel"));
}

void askToDownload(UIIconsMenu& menu, PopupDialog& popup, const TappedReader& tapped, int64_t size) {
    const size_t running = menu.readerInstalls() ? menu.readerInstalls()->running() : 0;
    std::string body;
    if (running > 1)
        body = trFormat("{count} readers are downloading.\n\n", {{"count", std::to_string(running)}});
    else if (running == 1)
        body = tr("Another reader is downloading.\n\n");
    body += trFormat("Will you download and unzip\n{reader} now?\nDownload size is {size}MBs.",
                     {{"reader", tapped.readerName}, {"size", CoverTaps::megabyteFigure(size)}});
    popup.show(
        trFormat("{reader} not downloaded", {{"reader", tapped.readerName}}), body,
        [self = Ref<UIIconsMenu>(&menu), tapped] {
            if (UIIconsMenu* m = self.get())
                m->installReader(tapped.installing());
        },
        tr("Yes"), [] {}, tr("No"));
}

void askToUpdate(UIIconsMenu& menu, PopupDialog& popup, const TappedReader& tapped, int64_t size) {
    popup.show(
        trFormat("Update {reader}", {{"reader", tapped.readerName}}),
        trFormat("A newer version of {reader} is available!\n Update size is {size}MBs.\nDownload now?",
                 {{"reader", tapped.readerName}, {"size", CoverTaps::megabyteFigure(size)}}),
        [self = Ref<UIIconsMenu>(&menu), tapped] {
            UIIconsMenu* m = self.get();
            if (!m)
                return;
            // The old files go first, so nothing of the old version is left among the new.
            m->removeReader(tapped.folder, [m, tapped] {
                m->setDeleteMode(false);
                m->installReader(tapped.installing());
            });
        },
        tr("Ok"), [] {}, tr("Cancel"));
}

}  // namespace

std::string CoverTaps::megabyteFigure(int64_t size) {
    constexpr int64_t BYTES_PER_MEGABYTE = 1048576;
    return std::to_string(std::max<int64_t>(size, 0) / BYTES_PER_MEGABYTE);
}

void CoverTaps::decide(UIIconsMenu& menu, GameObject* obj, int songId) const {
    const DataTree* level = menu.shownLevel();
    GameObject* container = menu.gridContainer();
    if (!obj || !level || !container || obj->parent() != container)
        return;
    const int position = obj->siblingIndex();
    if (position < 0 || position >= static_cast<int>(level->subItems.size()))
        return;
    const DataTree& item = *level->subItems[static_cast<size_t>(position)];
    if (!item.readerData)
        return;

    TappedReader tapped{obj, level->name, item.name, menu.readerFolderOf(*level, item), &*item.readerData};
    if (tapped.folder.empty()) {
        Log::warning("onMenuThumbnailClick: no reader folder for " + level->name + "/" + item.name);
        return;
    }
    PopupDialog* popup = menu.popup();
    Preferences& preferences = m_services->preferences;

    if (isInstalled(tapped.folder)) {
        if (menu.inDeleteMode()) {
            if (popup)
                askToRemove(menu, *popup, tapped);
            return;
        }
        if (matchStoredReaderVerWithManifest(*tapped.reader, preferences)) {
            openInstalled(menu, tapped, songId);
            return;
        }
        askSize(menu, tapped, [self = Ref<UIIconsMenu>(&menu), tapped](int64_t size) {
            if (UIIconsMenu* m = self.get())
                if (PopupDialog* p = m->popup())
                    askToUpdate(*m, *p, tapped, size);
        });
        return;
    }

    if (const ReaderInstalls* installs = menu.readerInstalls();
        installs && installs->state(tapped.id()).phase == ReaderInstalls::Phase::Downloading)
        return;
    askSize(menu, tapped, [self = Ref<UIIconsMenu>(&menu), tapped](int64_t size) {
        if (UIIconsMenu* m = self.get())
            if (PopupDialog* p = m->popup())
                askToDownload(*m, *p, tapped, size);
    });
}

}  // namespace wf
