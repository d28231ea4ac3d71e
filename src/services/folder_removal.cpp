#include "services/folder_removal.h"

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "catalogue/storage_layout.h"
#include "engine/log.h"
#include "engine/time.h"
#include "platform/atomic_file.h"
#include "services/effects.h"
#include "services/folder_changes.h"
#include "services/frame_budget.h"
#include "services/loading_overlay.h"
#include "services/text_files.h"

namespace fs = std::filesystem;

namespace wf {

namespace {

void appendMissing(std::vector<std::string>& into, std::set<std::string>& known,
                   const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (known.insert(name).second)
            into.push_back(name);
    }
}

// The first step of a removal, and the one that makes the folder not installed at once: files.txt
// is renamed to the removal's record, merged with a record an earlier removal left. The names the
// record holds.
Result<std::vector<std::string>> setAsideForRemoval(const std::string& path) {
    const std::string listFile = filesListPath(path);
    Result<std::vector<std::string>> entries = readTextFileToList(listFile);
    if (!entries)
        return entries;
    const std::string removing = removingListPath(path);
    std::error_code ec;
    Result<> setAside;
    if (fs::exists(removing, ec)) {
        if (Result<std::vector<std::string>> earlier = readListFile(removing); earlier) {
            std::set<std::string> known(entries->begin(), entries->end());
            appendMissing(*entries, known, *earlier);
            setAside = writeToTextFile(*entries, removing);
            if (setAside) {
                fs::remove(listFile, ec);
                if (ec)
                    setAside = systemError("Cannot delete " + listFile, ec.value());
            }
        } else {
            setAside = earlier.failure();
        }
    } else {
        fs::rename(listFile, removing, ec);
        if (ec)
            setAside = systemError("Cannot rename " + listFile + " to " + removing, ec.value());
    }
    syncFolder(path);
    if (!setAside)
        return setAside.failure();
    return entries;
}

}  // namespace

FolderRemoval::FolderRemoval(Effects& owner, Ref<LoadingOverlay> overlay)
    : m_owner(&owner), m_overlay(std::move(overlay)) {}

void FolderRemoval::removeFilesInDir(const std::string& path, Callback callBack) const {
    const std::string listFile = filesListPath(path);
    std::error_code ec;
    if (!fs::is_regular_file(listFile, ec)) {
        Log::info("REmovingFiles : " + listFile + " NOT EXISTS!");
        return;
    }
    Result<std::vector<std::string>> entries = setAsideForRemoval(path);
    if (!entries) {
        // Deleting files without the list that names them would leave a folder that is shown
        // installed with files missing; so nothing is deleted, and the caller still hears the end.
        Log::warning("REmovingFiles : " + listFile + " cannot be read or set aside (" + entries.error() +
                     "); its files are kept");
        deleteListedOverFrames(path, {}, std::move(callBack));
        return;
    }
    showProgress(m_overlay, 0);
    entries->emplace_back(REMOVING_LIST_NAME);
    deleteListedOverFrames(path, std::move(entries).value(), std::move(callBack));
}

void FolderRemoval::undoUnfinishedChange(const std::string& path, Callback callBack) const {
    // Everything any record names goes, the records last: an installation cut short leaves the
    // folder not installed and empty of files, a removal cut short is finished.
    std::vector<std::string> entries;
    std::set<std::string> known;
    for (const std::string& list : {removingListPath(path), installingListPath(path), filesListPath(path)}) {
        const Result<std::vector<std::string>> named = readListFile(list);
        if (named)
            appendMissing(entries, known, *named);
        else
            Log::warning("Unfinished change in " + path + ": " + list + " cannot be read: " + named.error());
    }
    appendMissing(
        entries, known,
        {std::string(READER_ARCHIVE_NAME), std::string(FILES_LIST_NAME), std::string(INSTALLING_LIST_NAME)});
    // Written first, so a crash during the clean-up leaves a record it can start again from.
    if (Result<> recorded = writeToTextFile(entries, removingListPath(path)); !recorded)
        Log::warning("Unfinished change in " + path + ": " + recorded.error());
    syncFolder(path);
    showProgress(m_overlay, 0);
    entries.emplace_back(REMOVING_LIST_NAME);
    deleteListedOverFrames(path, std::move(entries), std::move(callBack));
}

void FolderRemoval::finishInterruptedChanges(const std::string& root, Callback callBack) const {
    auto folders = std::make_shared<std::vector<std::string>>(foldersWithUnfinishedChanges(root));
    auto next = std::make_shared<std::function<void(std::size_t)>>();
    // The chain holds itself weakly; the callback handed to the running clean-up keeps it alive.
    *next = [self = *this, folders, weakNext = std::weak_ptr(next),
             callBack = std::move(callBack)](std::size_t i) {
        if (i >= folders->size()) {
            if (callBack)
                callBack();
            return;
        }
        Log::info("Finishing an interrupted change in " + (*folders)[i]);
        self.undoUnfinishedChange((*folders)[i], [i, keep = weakNext.lock()] {
            if (keep)
                (*keep)(i + 1);
        });
    };
    (*next)(0);
}

void FolderRemoval::deleteListedOverFrames(const std::string& path, std::vector<std::string> entries,
                                           Callback callBack) const {
    auto fn = std::make_shared<Effects::StepFn>();
    // The step is the owner's: it runs on the owner's frames and goes with it.
    *fn = [owner = m_owner, overlay = m_overlay, self = fn.get(), path, entries = std::move(entries),
           i = size_t{0}, callBack = std::move(callBack)]() mutable {
        if (i < entries.size()) {
            const FrameBudget budget(owner->time(), FRAME_BATCH_SECONDS);
            do {
                removeListedFile(path, entries[i]);
                ++i;
            } while (!budget.spent() && i < entries.size());
            showProgress(overlay, static_cast<float>(i) / static_cast<float>(entries.size()));
            return;
        }
        syncFolder(path);
        hideOverlay(overlay);
        owner->removeStep(self);
        if (callBack)
            callBack();
    };
    m_owner->appendStep(fn);
}

}  // namespace wf
