/*
 * Reads and writes whole files as raw bytes and gathers a folder's files into a tree keyed by
 * relative path, reporting failed reads and writes by throwing.
 */
#include "file_tree.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace wf {
namespace fs = std::filesystem;

std::string readFileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + file.string());
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFileBytes(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails only at this point is still caught by the
    // check.
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

void addFolder(FileTree& tree, const fs::path& dir) {
    if (!fs::is_directory(dir)) {
        return;
    }
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
        if (it->path().filename().string().starts_with(".")) {
            // Without this the iterator would still descend into the hidden folder after the
            // `continue`.
            if (it->is_directory()) {
                it.disable_recursion_pending();
            }
            continue;
        }
        if (it->is_regular_file()) {
            // Keys use forward slashes on every platform, and a path already in the tree is
            // overwritten.
            tree[fs::relative(it->path(), dir).generic_string()] = readFileBytes(it->path());
        }
    }
}

}  // namespace wf
