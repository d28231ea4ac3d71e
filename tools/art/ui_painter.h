#pragma once

#include <filesystem>

namespace wf::art {

// Draws every interface picture of the app into `dir`: status badges, content-kind icons, the
// menu arrow, logo, star, loading dot, the reader-control images and the video poster.
void paintInterface(const std::filesystem::path& dir);

}  // namespace wf::art
