// Installing one reader: the archive size query, the download and unpacking, the extra pictures
// and the stored version, and the hand-over of a running download's progress between grid cells.

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "catalogue/naming_rules.h"
#include "catalogue/storage_layout.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "home/download_progress_relay.h"
#include "home/ui_icons_menu.h"
#include "home/ui_menu_icon.h"
#include "platform/app_facts.h"
#include "platform/preferences.h"
#include "services/folder_changes.h"
#include "widgets/ui_popup.h"

namespace wf {

namespace {

constexpr int64_t BYTES_PER_MEGABYTE = 1048576;

// Holds the relays of running downloads; inactive, so nothing in it is drawn or hit.
GameObject* relayHolder(GameObject* home) {
    if (GameObject* holder = home->findChild("downloads"))
        return holder;
    GameObject* holder = home->createChild("downloads");
    holder->setActive(false);
    return holder;
}

}  // namespace

const std::array<std::string, 8> UIIconsMenu::EXTRA_FILE_SOURCES = {
    "images/panel.png", "images/link.png",  "images/toggleRes.png", "images/close.png",
    "images/close.png", "images/close.png", "images/close.png",     "images/close.png"};
const std::array<std::string, 8> UIIconsMenu::EXTRA_FILE_TARGETS = {
    "panel.png",
    "link.png",
    "toggleRes.png",
    "close.png",
    "assets/pages/flashcards/close.png",
    "assets/pages/abc/song_as_sent/U01/P28/2/close.png",
    "assets/pages/songs/song_as_sent/U01/P28/2/close.png",
    "assets/pages/goodbye/song_as_sent/U01/P28/2/close.png"};

std::string UIIconsMenu::megabyteFigure(int64_t size) {
    return std::to_string(std::max<int64_t>(size, 0) / BYTES_PER_MEGABYTE);
}

void UIIconsMenu::getReaderSize(const std::string& levelName, const std::string& itemName,
                                SizeCallback callBack) {
    const std::string fileUrl = bucketURL() + "/" + UrlEncode(levelName + "/" + itemName) + ".zip";
    if (auto known = dlSizes.find(fileUrl); known != dlSizes.end()) {
        if (callBack)
            callBack(known->second);
        return;
    }
    getFileSize(fileUrl, [this, fileUrl, callBack](int64_t size) {
        // Another query for the same archive answered first; its answer has been shown.
        if (dlSizes.count(fileUrl))
            return;
        dlSizes[fileUrl] = size;
        if (callBack)
            callBack(size);
    });
}

UIMenuIcon* UIIconsMenu::iconShowingReader(const ReaderData* reader) const {
    const DataTree* level = currentMenuItem;
    GameObject* tmpl = templateIcon.get();
    GameObject* container = tmpl ? tmpl->parent() : nullptr;
    if (!reader || !level || !container)
        return nullptr;
    const int count = std::min(static_cast<int>(level->subItems.size()), container->childCount());
    for (int idx = 0; idx < count; ++idx) {
        const DataTree& item = *level->subItems[static_cast<size_t>(idx)];
        if (item.readerData && &*item.readerData == reader && container->child(idx)->activeSelf())
            return container->child(idx)->getComponent<UIMenuIcon>();
    }
    return nullptr;
}

void UIIconsMenu::showDownloadProgressInCells() {
    const DataTree* level = currentMenuItem;
    GameObject* tmpl = templateIcon.get();
    GameObject* container = tmpl ? tmpl->parent() : nullptr;
    if (!level || !container)
        return;
    for (int idx = 0; idx < container->childCount(); ++idx) {
        LoadingOverlay* overlay = container->child(idx)->getComponentInChildren<LoadingOverlay>(true);
        if (!overlay)
            continue;
        const DataTree* item = idx < static_cast<int>(level->subItems.size())
                                   ? level->subItems[static_cast<size_t>(idx)].get()
                                   : nullptr;
        const ReaderData* reader = item && item->readerData ? &*item->readerData : nullptr;
        auto relay = reader ? downloadRelays.find(reader) : downloadRelays.end();
        if (relay != downloadRelays.end() && relay->second.get())
            relay->second->applyTo(*overlay);
        else
            overlay->hide();
    }
}

void UIIconsMenu::doDownloadReaderProcess([[maybe_unused]] UIMenuIcon* uIMenuIcon,
                                          const std::string& levelName, const std::string& itemName,
                                          const ReaderData* readerData) {
    if (!readerData)
        return;
    // Two downloads into one folder would unpack over each other.
    if (std::find(isDownloading.begin(), isDownloading.end(), readerData) != isDownloading.end()) {
        Log::warning("doDownloadReaderProcess: " + levelName + "/" + itemName + " is already downloading");
        return;
    }
    const std::optional<std::string> folder = readerFolder(dataRoot, levelName + "/" + itemName);
    if (!folder) {
        Log::error("doDownloadReaderProcess: no reader folder for " + levelName + "/" + itemName);
        return;
    }
    const std::string extractionPath = *folder;
    const std::string url = bucketURL() + "/" + UrlEncode(levelName + "/" + itemName) + ".zip";
    Log::info("Extract from : " + url + " to path : " + extractionPath);

    GameObject* relayObject =
        relayHolder(gameObject())->createChild("download " + levelName + "/" + itemName);
    auto* relay = relayObject->addComponent<DownloadProgressRelay>();
    relay->menu = this;
    relay->reader = readerData;
    downloadRelays[readerData] = relay;

    // Ends the download's bookkeeping, whichever way it went.
    auto finish = [this, readerData, relayRef = Ref<GameObject>(relayObject)] {
        if (GameObject* o = relayRef.get())
            engine().destroy(o);
        downloadRelays.erase(readerData);
        isDownloading.erase(std::remove(isDownloading.begin(), isDownloading.end(), readerData),
                            isDownloading.end());
        if (isDownloading.empty() && appFacts)
            appFacts->setSleepTimeout(originalSleepTimeOut);
    };
    auto onFail = [this, readerData, finish](const std::string& errTxt) {
        if (UIPopup* popup = popupPanel.get())
            popup->show("Oops!", "An error has occurred!\n\n" + errTxt + "\n\nplease try again later.",
                        nullptr, "Ok", nullptr, "Cancel");
        if (UIMenuIcon* icon = iconShowingReader(readerData))
            icon->setStatus(UIMenuIcon::STATUS_CANDOWNLOAD);
        finish();
    };
    // The installation counts as complete only at the very end, once the extra pictures are in
    // place and listed and the version is stored: a crash before leaves it to be undone.
    auto onDone = [this, extractionPath, readerData, finish, onFail] {
        std::vector<std::string> from(EXTRA_FILE_SOURCES.begin(), EXTRA_FILE_SOURCES.end());
        std::vector<std::string> to(EXTRA_FILE_TARGETS.begin(), EXTRA_FILE_TARGETS.end());
        auto installed = [this, extractionPath, readerData, finish] {
            const std::string version = readerData->version.value_or(std::string());
            Log::info("Installed " + readerVersionKey(*readerData) + ", storing version " + version);
            if (preferences && readerData->id) {
                // The files are in place and listed; the next start offers the update again.
                if (Result<> stored = preferences->setString(*readerData->id, version); !stored)
                    Log::warning("Installed " + readerVersionKey(*readerData) +
                                 " without its version: " + stored.error());
            }
            completeInstallation(extractionPath);
            if (UIMenuIcon* icon = iconShowingReader(readerData)) {
                icon->showReaderSongBtn(std::filesystem::exists(extractionPath + OWN_SONG_PAGE));
                icon->setStatus(isShowing == CONTENT_SONGS ? UIMenuIcon::STATUS_SHOWSONGBTNS
                                : deleteMode               ? UIMenuIcon::STATUS_CANDELETE
                                                           : UIMenuIcon::STATUS_DOWNLOADED);
            }
            finish();
        };
        copyExtraFilesFromBuiltInAssetsToReaderFolder(
            from, to, extractionPath, installed, [this, extractionPath, onFail](const std::string& error) {
                undoUnfinishedChange(extractionPath, [onFail, error] { onFail(error); });
            });
    };

    isDownloading.push_back(readerData);
    if (appFacts)
        appFacts->setSleepTimeout(SLEEP_TIMEOUT_NEVER_SLEEP);
    // The tapped icon may show another reader by now (the grid was refilled while the question was
    // up); the status goes to the cell that shows this one, if any.
    if (UIMenuIcon* icon = iconShowingReader(readerData))
        icon->setStatus(UIMenuIcon::STATUS_ISDOWNLOADING);
    downloadAndUnzipToDestination(url, extractionPath, onDone, onFail, relay, InstallEnd::LeaveOpen);
}

void UIIconsMenu::copyExtraFilesFromBuiltInAssetsToReaderFolder(const std::vector<std::string>& fromPaths,
                                                                const std::vector<std::string>& toPaths,
                                                                const std::string& readerRootPath,
                                                                Callback done, TextCallback onError) {
    const std::string listPath = filesListPath(readerRootPath);
    Result<std::vector<std::string>> list = readTextFileToList(listPath);
    if (!list) {
        Log::error("copyExtraFiles: " + list.error());
        if (onError)
            onError("Disk Error: " + list.error());
        return;
    }
    const size_t count = std::min(fromPaths.size(), toPaths.size());
    // What the copies will write is recorded before they start, so a crash leaves nothing unnamed.
    std::vector<std::string> targets(toPaths.begin(), toPaths.begin() + static_cast<std::ptrdiff_t>(count));
    if (Result<> recorded = recordInstalling(readerRootPath, targets); !recorded) {
        if (onError)
            onError("Disk Error: " + recorded.error());
        return;
    }

    struct Copies {
        std::vector<std::string> list;
        std::vector<std::string> targets;
        size_t pending = 0;
    };
    auto copies = std::make_shared<Copies>(Copies{std::move(list).value(), targets, 0});
    auto finishIfLast = [this, copies, readerRootPath, listPath, done, onError] {
        if (copies->pending > 0)
            return;
        std::error_code ec;
        for (const std::string& target : copies->targets) {
            if (std::filesystem::exists(joinPath(readerRootPath, target), ec))
                copies->list.push_back(target);
            else
                Log::warning("copyExtraFiles: " + target + " is missing and not listed");
        }
        if (Result<> written = writeToTextFile(copies->list, listPath); !written) {
            Log::error("copyExtraFiles: " + written.error());
            if (onError)
                onError("Disk Error: " + written.error());
            return;
        }
        if (done)
            done();
    };
    std::vector<size_t> toCopy;
    std::error_code ec;
    for (size_t i = 0; i < count; ++i) {
        if (!std::filesystem::exists(joinPath(readerRootPath, toPaths[i]), ec))
            toCopy.push_back(i);
    }
    copies->pending = toCopy.size();
    for (size_t i : toCopy) {
        // Either way the copy ends, it counts as ended; a failed one is logged by the download.
        auto ended = [copies, finishIfLast] {
            --copies->pending;
            finishIfLast();
        };
        downloadAndSaveFile(
            builtInAssetLocation(fromPaths[i]), joinPath(readerRootPath, toPaths[i]), ended,
            [ended](const std::string&) { ended(); }, nullptr);
    }
    finishIfLast();
}

}  // namespace wf
