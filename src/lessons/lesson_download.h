#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/result.h"
#include "engine/routine.h"

namespace wf {

class Time;
struct AppServices;

// What the screen that runs a lesson download sees of it while it runs.
struct LessonDownloadWatch {
    // Once a frame while the archive arrives: the fraction received (0 while the size is not
    // announced) and the bytes so far.
    std::function<void(float progress, std::uint64_t bytes)> progress;
    // Set by the screen to stop the download; the routine then ends without unpacking anything.
    std::shared_ptr<bool> cancelled;
    // The screen's time: the unpacking goes on over frames, each batch within the frame budget.
    // Without it the archive is unpacked in one go.
    const Time* time = nullptr;
};

// What a package's entries are judged by: the catalogue's level folders (catalogueLevelFolders),
// where no package may write, and what the package's earlier list names, which it may replace.
struct PackageGround {
    std::vector<std::string> levelFolders;
    std::vector<std::string> ownedBefore;
};
// Reads the ground of package `name` on the disk thread, frames going on: parsing the catalogue of
// ten thousand readers held a frame for tens of milliseconds. Runs as a routine of the screen that
// awaits it.
Routine readPackageGround(const AppServices& services, std::string name, PackageGround& ground);

// What both lesson browsers do with a typed archive URL, up to the unpacked entries: refuse a
// package name the lists cannot hold, log "SendingWebRequest: " + url, GET it into memory (an
// archive above the lessonPackageMaxMegabytes setting is stopped as soon as its size shows), open
// it from the bytes, check it against the unpack limits (declared sizes, unpackMaxRatio, free
// space less unpackSpareMegabytes) before a byte is written, record what it may write
// (lesson_changes.h) and unpack its entries under the data root over frames. Then `ended` with the
// entries this package wrote, or with an error whose text says why in words a person reads in a
// popup (not found, no connection, not a ZIP archive, too large, no room on disk). A cancelled
// download ends with an error too. On success the installation stays recorded as under way: the
// screen lists the package (listLessonPackage, which completes the record or undoes it when it
// cannot list it). A failure or cancel has undone what was written. Runs as a routine of the
// screen that awaits it.
Routine downloadLessonPackage(const AppServices& services, std::string url, LessonDownloadWatch watch,
                              std::function<void(Result<std::vector<std::string>> files)> ended);

// Once a download's entries (and with `pages`, its root-level pages) are on disk: writes the
// package's files list, with `pages` its index list too, puts it on the "packages" list, and marks
// its installation complete, logging "Files List " + url + " -> " + the files. A package is listed
// only once its lists are on disk, so that no screen offers one whose pages or files cannot be
// found. The writes and their syncs run on the disk thread in that order, frames going on, so a
// kill between any two leaves a record the next start undoes, or a package listed whole whose
// record it clears. `listed` then says how it went; on failure the installation is undone and the
// error says why, for the popup. Runs as a routine of the screen that awaits it.
Routine listLessonPackage(const AppServices& services, std::string url, std::vector<std::string> files,
                          std::optional<std::vector<std::string>> pages, Result<>& listed);

// Takes `lessonId` off the "packages" list, deletes the files its list (lessonId + "_files.txt")
// names that lie inside the data root, then the list, and with `withIndexList` its index list too.
// The list is first moved into the package's removing record, so a start after a crash finishes
// the removal. The package's unlisting and the deletions run on the disk thread, frames going on;
// `unlisted` hears once the package is off the list (true), or that it stays (false: without the
// entry nothing at all is done). A download of the same package waits until the deletions are
// over. Runs as a routine of the screen that starts it.
Routine removeLessonPackage(const AppServices& services, std::string lessonId, bool withIndexList,
                            std::function<void(bool removed)> unlisted = nullptr);
// From the removal's start until its deletions are over (or its routine has gone).
bool lessonRemovalUnderWay(const std::string& package);

}  // namespace wf
