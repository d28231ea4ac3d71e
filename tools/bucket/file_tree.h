#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace wf {

// Relative path ("/" separators) to file bytes, in byte order of the path.
using FileTree = std::map<std::string, std::string>;

std::string readFileBytes(const std::filesystem::path& file);
void writeFileBytes(const std::filesystem::path& file, const std::string& bytes);

// Adds every file below `dir` to `tree`, replacing files of the same path, so that layers read
// one after the other override each other. Hidden files (editor and system droppings) are left
// out. A missing folder adds nothing.
void addFolder(FileTree& tree, const std::filesystem::path& dir);

}  // namespace wf
