#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/result.h"

namespace wf {

class Preferences;

// The lesson packages both lesson browsers share: the preference entry "packages", the package
// names joined by "," (no blanks) in download order. A package downloaded twice is listed twice.
inline constexpr const char* PACKAGES_PREF = "packages";

// The listed names; empty without the entry. Empty parts count as names ("a,,b" holds three);
// a name that no download could have listed (packageNameRefusal) is left out and logged.
std::vector<std::string> readPackageList(const Preferences& preferences);
// Appends `name` (the entry's old text + "," + name, or the name alone when there is none).
Result<> appendPackage(Preferences& preferences, const std::string& name);
// Removes the first occurrence of `name`; the entry is deleted rather than left empty. Nothing
// without the entry.
Result<> removePackage(Preferences& preferences, const std::string& name);

// A package's name from its download URL: the text after the last "/" with every ".zip" removed
// (".../pack.zip?x=1" gives "pack?x=1").
std::string packageNameFromUrl(std::string_view url);

// The package's two lists beside the extracted content, relative to the data root.
std::string packageFilesList(const std::string& name);  // name + "_files.txt"
std::string packageIndexList(const std::string& name);  // name + "_index.txt"

}  // namespace wf
