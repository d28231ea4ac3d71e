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

Result<> FolderInstallRecord::prepare() {
    std::error_code ec;
    std::filesystem::create_directories(m_folder, ec);
    if (ec)
        return systemError("Cannot create folder " + m_folder, ec.value());
    return record({std::string(READER_ARCHIVE_NAME)});
}

void FolderInstallRecord::complete() {
    completeInstallation(m_folder);
}

Result<> FolderInstallRecord::write(const std::vector<std::string>& names) {
    return recordInstalling(m_folder, names);
}

Routine FolderInstallRecord::undo() {
    auto undone = std::make_shared<bool>(false);
    m_removal.undoUnfinishedChange(m_folder, [undone] { *undone = true; });
    // A named predicate: GCC 12 destroys a lambda temporary in a co_await expression twice.
    const std::function<bool()> isUndone = [undone] { return *undone; };
    co_await waitUntil(isUndone);
}

}  // namespace wf
