#pragma once

#include <array>
#include <string>

namespace wf {

// The text menu's built-in lesson list: three levels of reader groups, each level's flashcards,
// then the songs, in the order the menu shows them.
const std::array<std::string, 80>& builtInLessonPaths();

}  // namespace wf
