#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wf {

// The rules a lesson package's names must meet before anything is written for them. A package's
// name goes into the comma-joined "packages" list and its entries into line lists, so neither may
// hold what those lists use to separate; and an entry lands beside the app's own files in the data
// root, so it must never land on one of them, nor in a folder another owner keeps there.

// Why `name` (packageNameFromUrl) cannot name a package, or nothing when it can.
std::optional<std::string> packageNameRefusal(std::string_view name);

// Why the entry `storedName` of a lesson package may not be unpacked under the data root, or
// nothing when it may. `levelFolders` are the catalogue's level folders (catalogueLevelFolders).
std::optional<std::string> lessonEntryRefusal(std::string_view storedName,
                                              const std::vector<std::string>& levelFolders);

// The folders of the levels of the catalogue kept in `dataRoot` (its Manifest.json), relative to
// the root; none without a readable catalogue. Every reader folder is a level's folder + "/" + the
// reader's cleaned name, so a reader the catalogue does not hold yet gets its folder in one of
// these once it does: all of a level's folder belongs to the readers, and no lesson package's
// file may lie there for a later reader installation to find and serve as its own.
std::vector<std::string> catalogueLevelFolders(const std::string& dataRoot);

// `text` with every control character shown as "?", for a log line that must stay one line.
std::string withControlsShown(std::string_view text);

}  // namespace wf
