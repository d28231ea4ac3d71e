/*
 * Pairs the catalogue's readers with their folders and measures what each installed one takes on
 * disk. The work runs in two steps: the tree is walked first, with every reader put down as not
 * installed, and the disk is then read to move the installed ones across. The second step needs
 * only the levels it is given, but their readers still point at data inside the tree, so the tree
 * has to outlive them.
 */
#include "home/reader_library.h"

#include <cstdio>
#include <filesystem>
#include <utility>

#include "catalogue/data_tree.h"
#include "catalogue/storage_layout.h"
#include "services/text_files.h"

namespace wf {
namespace {

namespace fs = std::filesystem;

// The files the list names, measured; a name that would leave the folder is no file of it.
void measure(LibraryReader& reader) {
    const Result<std::vector<std::string>> listed = readTextFileToList(filesListPath(reader.folder));
    std::error_code ec;
    // The total starts with the size of the list file itself, which the loop then adds the listed
    // files to.
    reader.bytesOnDisk = fs::file_size(filesListPath(reader.folder), ec);
    if (!listed)
        return;
    for (const std::string& name : *listed) {
        // Checked before the name is joined to the folder, so an entry that leads outside is
        // neither measured nor reported missing.
        if (name.empty() || !staysInside(name))
            continue;
        const fs::path file = fs::path(reader.folder) / fs::u8path(name);
        const fs::file_status status = fs::status(file, ec);
        if (fs::is_directory(status))
            continue;
        if (!fs::is_regular_file(status)) {
            // A directory entry is listed with its trailing "/"; anything else should be there.
            if (!name.ends_with('/'))
                reader.missing.push_back(name);
            continue;
        }
        reader.bytesOnDisk += fs::file_size(file, ec);
    }
}

}  // namespace

std::uint64_t LibraryLevel::bytesOnDisk() const {
    std::uint64_t total = 0;
    for (const LibraryReader& reader : installed)
        total += reader.bytesOnDisk;
    return total;
}

std::vector<LibraryLevel> catalogueLevels(const DataTree& root, const std::string& dataRoot) {
    std::vector<LibraryLevel> levels;
    for (const auto& level : root.subItems) {
        // A level without readers is still returned, with both lists empty.
        LibraryLevel out{level->name, {}, {}};
        for (const auto& item : level->subItems) {
            if (!item->readerData)
                continue;
            const std::optional<std::string> folder = readerFolder(dataRoot, level->name + "/" + item->name);
            if (folder)
                out.notInstalled.push_back({level->name, item->name, *folder, &*item->readerData, 0, {}});
        }
        levels.push_back(std::move(out));
    }
    return levels;
}

std::vector<LibraryLevel> measureLevels(std::vector<LibraryLevel> levels) {
    for (LibraryLevel& level : levels) {
        // The list is taken out first because the loop appends to the same member. Both resulting
        // lists keep the catalogue's order.
        std::vector<LibraryReader> readers = std::exchange(level.notInstalled, {});
        for (LibraryReader& reader : readers) {
            if (isInstalled(reader.folder)) {
                measure(reader);
                level.installed.push_back(std::move(reader));
            } else {
                level.notInstalled.push_back(std::move(reader));
            }
        }
    }
    return levels;
}

std::vector<LibraryLevel> libraryLevels(const DataTree& root, const std::string& dataRoot) {
    return measureLevels(catalogueLevels(root, dataRoot));
}

std::string readableSize(std::uint64_t bytes) {
    constexpr double KB = 1024.0;
    char text[32];
    // Units step at powers of 1024: 348,160 bytes give "340 KB" and 1,572,864 give "1.5 MB". Below
    // 1 MB the value is rounded to whole KB, so 500 bytes read "0 KB".
    if (bytes < 1024 * 1024)
        std::snprintf(text, sizeof text, "%.0f KB", static_cast<double>(bytes) / KB);
    else if (bytes < 1024ull * 1024 * 1024)
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (KB * KB));
    else
        std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / (KB * KB * KB));
    return text;
}

}  // namespace wf
