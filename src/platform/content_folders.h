#pragma once

#include <filesystem>
#include <vector>

namespace wf {

// True when `file` lies inside one of `folders` once both are resolved ("..", links followed), so
// a page cannot climb out of its folder by a relative link or a link planted among its files. A
// folder's own path counts as inside it; no folders means nothing is inside.
bool isInsideFolders(const std::filesystem::path& file, const std::vector<std::filesystem::path>& folders);

}  // namespace wf
