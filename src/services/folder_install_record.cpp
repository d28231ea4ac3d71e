/*
 * Binds one folder to the record functions of folder_changes.h and to a FolderRemoval, whose
 * callback it turns into something a routine can await.
 */
#include "services/folder_install_record.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>

#include "catalogue/storage_layout.h"
#include "services/folder_changes.h"

namespace wf {

FolderInstallRecord::FolderInstallRecord(FolderRemoval removal, std::string folder)
    : m_removal(std::move(removal)), m_folder(std::move(folder)) {}

Routine FolderInstallRecord::prepare(Result<>& prepared) {
    std::error_code ec;
    std::filesystem::create_directories(m_folder, ec);
    if (ec) {
        // A folder that already exists sets no error; a real failure ends here, before any record
        // is written.
        prepared = systemError("Cannot create folder " + m_folder, ec.value());
        co_return;
    }
    // A named list: GCC 12 cannot take a braced one in a co_await expression.
    std::vector<std::string> archive{std::string(READER_ARCHIVE_NAME)};
    co_await recordOffTheFrame(std::move(archive), prepared);
}

void FolderInstallRecord::complete() {
    completeInstallation(m_folder);
}

Result<> FolderInstallRecord::write(const std::vector<std::string>& names) {
    // Merges with the names already recorded, so the archive name from prepare() stays listed.
    return recordInstalling(m_folder, names);
}

Result<std::unique_ptr<BackgroundCommit>> FolderInstallRecord::writeInBackground(
    const std::vector<std::string>& names) {
    return recordInstallingInBackground(m_folder, names);
}

Routine FolderInstallRecord::undo() {
    // Shared with the callback, so the flag stays valid whichever of routine and removal step ends
    // first.
    auto undone = std::make_shared<bool>(false);
    m_removal.undoUnfinishedChange(m_folder, [undone] { *undone = true; });
    // A named predicate: GCC 12 destroys a lambda temporary in a co_await expression twice.
    const std::function<bool()> isUndone = [undone] { return *undone; };
    // The deletion has only been queued so far; it runs on later frames.
    co_await waitUntil(isUndone);
}

}  // namespace wf
