#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/routine.h"

namespace wf {

class ZipArchive;
struct AppServices;

// What both lesson browsers do with a typed archive URL, up to the unpacked entries: log
// "SendingWebRequest: " + url, GET it into memory (an archive above the lessonPackageMaxMegabytes
// setting is stopped as soon as its size shows), open it from the bytes and unpack every entry
// under the data root in one go. Then `unpacked` with the stored names (skipped entries left
// out, failed ones kept). Every failure is logged and ends the routine without calling it.
// Runs as a routine of the screen that awaits it.
Routine downloadLessonPackage(const AppServices* services, std::string url,
                              std::function<void(std::vector<std::string> files)> unpacked);

// Every entry of `archive` under `dest` at once: "unzipped " + name per entry written, the
// failure itself as an error per entry that is not; the stored names as downloadLessonPackage
// hands them on.
std::vector<std::string> unzipLessonArchive(std::unique_ptr<ZipArchive> archive, const std::string& dest);

// Takes `lessonId` off the "packages" list, deletes the files its list (lessonId + "_files.txt")
// names that lie inside the data root, then the list. Nothing at all without the entry.
// Returns false in that case, true once the package was taken off the list.
bool removeLessonPackage(const AppServices& services, const std::string& lessonId);

}  // namespace wf
