#pragma once

#include <filesystem>

namespace wf::art {

// Draws the lesson menu's entry state icons into `dir`: a closed branch, an open branch and a
// page. They are drawn in white and grey so that the entry's colour tints them.
void paintLessonMenu(const std::filesystem::path& dir);

}  // namespace wf::art
