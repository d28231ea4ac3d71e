#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wf {

// `relative` joined to `root`, when it names something inside `root`: a relative name that never
// climbs above `root` ("..") and reaches no link on the way that leads out of it. Empty
// otherwise. Lesson archives and the lists written from them name the files the screen reads,
// writes and deletes, so each name passes through this first.
std::optional<std::string> pathInsideRoot(const std::string& root, std::string_view relative);

}  // namespace wf
