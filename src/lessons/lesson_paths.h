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

// The root-level copy that MainO::autoGenerateRootLevelHtmls writes for the page `entry`, named so
// an installation can record it before anything is written; nothing for an entry that gets none
// (not a page, or a page at the top or directly in a top folder).
std::optional<std::string> rootLevelPageName(const std::string& entry);

}  // namespace wf
