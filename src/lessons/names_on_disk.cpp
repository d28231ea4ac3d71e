#include "lessons/names_on_disk.h"

#include <system_error>
#include <vector>

#include "catalogue/storage_layout.h"
#include "lessons/lesson_paths.h"

namespace fs = std::filesystem;

namespace wf {

namespace {

// The parts of a plain relative name, without a last "/"; nothing for a name that is not plain.
std::optional<std::vector<std::string_view>> plainParts(std::string_view name) {
    if (name.ends_with('/'))
        name.remove_suffix(1);
    if (name.empty() || name.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t slash = name.find('/', start);
        const std::string_view part = name.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..")
            return std::nullopt;
        parts.push_back(part);
        if (slash == std::string_view::npos)
            return parts;
        start = slash + 1;
    }
}

bool hasClimbingPart(std::string_view name) {
    for (const fs::path& part : fs::path(name))
        if (part == "..")
            return true;
    return false;
}

// Adds the names in `folder` (relative to `root`, empty for the root itself) to `listed`, and
// with `below` the names in every folder under it. False when a folder could not be read whole.
template <typename Listing>
bool listFolder(const std::string& root, const std::string& folder, bool below, Listing& listed) {
    std::vector<std::string> folders{folder};
    std::error_code ec;
    while (!folders.empty()) {
        const std::string current = std::move(folders.back());
        folders.pop_back();
        for (fs::directory_iterator it(joinPath(root, current), ec), end; it != end; it.increment(ec)) {
            if (ec)
                return false;
            // The type the listing itself gives: links are never followed.
            const fs::file_type type = it->symlink_status(ec).type();
            if (ec)
                return false;
            std::string name = current.empty() ? it->path().filename().string()
                                               : joinPath(current, it->path().filename().string());
            if (below && type == fs::file_type::directory)
                folders.push_back(name);
            listed.emplace(std::move(name), type);
        }
        if (ec)
            return false;
    }
    return true;
}

bool isNewInsideOnDisk(const std::string& root, std::string_view relative) {
    const std::optional<std::string> path = pathInsideRoot(root, relative);
    std::error_code ec;
    return path && !fs::exists(fs::symlink_status(*path, ec));
}

}  // namespace

NamesOnDisk::NamesOnDisk(std::string root) : m_root(std::move(root)) {
    Listing top;
    if (listFolder(m_root, "", false, top))
        m_top = std::move(top);
}

const std::optional<NamesOnDisk::Listing>& NamesOnDisk::folderListing(const std::string& top) {
    const auto [at, added] = m_folders.try_emplace(top);
    if (added) {
        Listing listed;
        // A listing cut short could miss a name that is there: every name below it goes to the disk.
        if (listFolder(m_root, top, true, listed))
            at->second = std::move(listed);
    }
    return at->second;
}

bool NamesOnDisk::isNewInside(std::string_view relative) {
    // The unpacker never writes a name that climbs, so it can name nothing new; recorded, it would
    // have an undo delete whatever it reaches once the folders before its ".." exist: a
    // neighbour's file as soon as they do.
    if (hasClimbingPart(relative))
        return false;
    const std::optional<std::vector<std::string_view>> parts = plainParts(relative);
    if (!m_top || !parts)
        return isNewInsideOnDisk(m_root, relative);
    const std::string top(parts->front());
    const auto atTop = m_top->find(top);
    if (atTop == m_top->end())
        return true;
    if (atTop->second != fs::file_type::directory)
        return isNewInsideOnDisk(m_root, relative);
    if (parts->size() == 1)
        return false;
    const std::optional<Listing>& listing = folderListing(top);
    if (!listing)
        return isNewInsideOnDisk(m_root, relative);
    std::string path = top;
    for (std::size_t i = 1; i < parts->size(); ++i) {
        path += '/';
        path += (*parts)[i];
        const auto found = listing->find(path);
        if (found == listing->end())
            return true;
        const bool last = i + 1 == parts->size();
        if (last && !relative.ends_with('/'))
            return false;
        // A link on the way may lead anywhere, and a last "/" asks the disk for a folder.
        if (found->second != fs::file_type::directory)
            return isNewInsideOnDisk(m_root, relative);
    }
    return false;
}

}  // namespace wf
