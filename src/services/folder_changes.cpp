#include "services/folder_changes.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "catalogue/storage_layout.h"
#include "engine/log.h"
#include "platform/atomic_file.h"
#include "platform/background_commit.h"
#include "services/partial_download.h"
#include "services/text_files.h"

namespace fs = std::filesystem;

namespace wf {

namespace {

bool hasUnfinishedChange(const fs::path& folder) {
    std::error_code ec;
    return fs::exists(folder / INSTALLING_LIST_NAME, ec) || fs::exists(folder / REMOVING_LIST_NAME, ec);
}

void removeFile(const std::string& location) {
    std::error_code ec;
    if (!fs::is_regular_file(location, ec))
        return;
    Log::info("Deleting " + location);
    if (!fs::remove(location, ec) && ec)
        Log::warning("Deleting " + location + " failed: " + ec.message());
}

}  // namespace

Result<std::vector<std::string>> readListFile(const std::string& file) {
    std::error_code ec;
    if (!fs::exists(file, ec))
        return std::vector<std::string>{};
    return readTextFileToList(file);
}

namespace {

// The folder's installing record with `names` added after what it named already.
Result<std::vector<std::string>> installingRecordWith(const std::string& folder,
                                                      const std::vector<std::string>& names) {
    Result<std::vector<std::string>> record = readListFile(installingListPath(folder));
    if (!record)
        return record;
    std::set<std::string> known(record->begin(), record->end());
    for (const std::string& name : names) {
        if (known.insert(name).second)
            record->push_back(name);
    }
    return record;
}

}  // namespace

Result<> recordInstalling(const std::string& folder, const std::vector<std::string>& names) {
    Result<std::vector<std::string>> record = installingRecordWith(folder, names);
    if (!record)
        return record.failure();
    return writeToTextFile(*record, installingListPath(folder));
}

Result<std::unique_ptr<BackgroundCommit>> recordInstallingInBackground(
    const std::string& folder, const std::vector<std::string>& names) {
    Result<std::vector<std::string>> record = installingRecordWith(folder, names);
    if (!record)
        return record.failure();
    return commitInBackground(installingListPath(folder), textOfLines(*record));
}

void completeInstallation(const std::string& folder) {
    if (const Result<> cleared = clearInstallingRecord(folder); !cleared)
        Log::warning(cleared.error());
}

Result<> clearInstallingRecord(const std::string& folder) {
    std::error_code ec;
    fs::remove(installingListPath(folder), ec);
    syncFolder(folder);
    if (ec)
        return Error{"Deleting " + installingListPath(folder) + " failed: " + ec.message()};
    return {};
}

std::vector<std::string> foldersWithUnfinishedChanges(const std::string& root) {
    std::vector<std::string> below;
    std::error_code ec;
    // Two levels: the covers and the level folders, then the reader folders inside the levels. The
    // covers folder holds only pictures (thousands in a large library), so it is not listed.
    for (fs::recursive_directory_iterator it(root, fs::directory_options::none, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it.depth() >= 1 || it->path().filename() == COVERS_FOLDER_NAME)
            it.disable_recursion_pending();
        if (it->is_directory(ec) && !it->is_symlink(ec) && hasUnfinishedChange(it->path()))
            below.push_back(it->path().string());
    }
    std::sort(below.begin(), below.end());
    std::vector<std::string> found;
    if (hasUnfinishedChange(root))
        found.push_back(root);
    found.insert(found.end(), below.begin(), below.end());
    return found;
}

void removeListedFile(const std::string& folder, std::string_view entry) {
    if (!staysInside(entry))
        return;
    const std::string location = joinPath(folder, entry);
    removeFile(location);
    // A download that broke off keeps its bytes under the writer's temporary name while a record
    // says what they are part of: they are no half-done change but the start of the next attempt
    // (dropStalePartials removes them when they are no longer wanted).
    // The temporary name is looked up first: it is seldom there, and a removal of thousands of
    // files then asks the disk once per file for it rather than twice.
    const std::string temporary = AtomicFileWriter::temporaryNameFor(location).string();
    std::error_code ec;
    if (fs::is_regular_file(temporary, ec) && !fs::exists(PartialDownload::recordPathFor(location), ec))
        removeFile(temporary);
}

}  // namespace wf
