#include "platform/content_folders.h"

#include <algorithm>
#include <system_error>

namespace wf {

namespace {

std::filesystem::path resolved(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    return ec ? std::filesystem::path() : full;
}

bool startsWith(const std::filesystem::path& path, const std::filesystem::path& folder) {
    const auto folderEnd = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first;
    // A trailing "/" gives the folder an empty last element, which any path continues.
    return folderEnd == folder.end() || (std::next(folderEnd) == folder.end() && folderEnd->empty());
}

}  // namespace

bool isInsideFolders(const std::filesystem::path& file, const std::vector<std::filesystem::path>& folders) {
    if (file.empty() || !file.is_absolute())
        return false;
    const std::filesystem::path target = resolved(file);
    if (target.empty())
        return false;
    return std::any_of(folders.begin(), folders.end(), [&](const std::filesystem::path& folder) {
        // An empty folder is one the run does not have, never the working folder.
        if (folder.empty())
            return false;
        const std::filesystem::path root = resolved(folder);
        return !root.empty() && startsWith(target, root);
    });
}

}  // namespace wf
