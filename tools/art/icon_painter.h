#pragma once

#include <filesystem>
#include <string>

namespace wf::art {

// The app's icon in the layout of the hicolor icon theme under `dir`: scalable/apps/ID.svg and
// NxN/apps/ID.png for the sizes launchers and window lists ask for, and symbolic/apps/ID-symbolic.svg.
void paintIcon(const std::filesystem::path& dir, const std::string& id);

}  // namespace wf::art
