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

class ZipArchive;
struct AppServices;

// What the screen that runs a lesson download sees of it while it runs.
struct LessonDownloadWatch {
    // Once a frame while the archive arrives: the fraction received (0 while the size is not
    // announced) and the bytes so far.
    std::function<void(float progress, std::uint64_t bytes)> progress;
    // Set by the screen to stop the download; the routine then ends without unpacking anything.
    std::shared_ptr<bool> cancelled;
};

// Holds `slot` set to the package that downloads for as long as it lives, so that a screen runs
// one download at a time (a second tap on a slow one would list the package twice), and a
// download routine that dies with its screen still clears it.
class DownloadInFlight {
  public:
    DownloadInFlight(std::optional<std::string>& slot, std::string package) : m_slot(slot) {
        m_slot = std::move(package);
    }
    ~DownloadInFlight() { m_slot.reset(); }
    DownloadInFlight(const DownloadInFlight&) = delete;
    DownloadInFlight& operator=(const DownloadInFlight&) = delete;

  private:
    std::optional<std::string>& m_slot;
};

// What both lesson browsers do with a typed archive URL, up to the unpacked entries: refuse a
// package name the lists cannot hold, log "SendingWebRequest: " + url, GET it into memory (an
// archive above the lessonPackageMaxMegabytes setting is stopped as soon as its size shows), open
// it from the bytes and unpack its entries under the data root in one go. Then `ended` with the
// entries this package wrote, or with an error whose text says why in words a person reads in a
// popup (not found, no connection, not a ZIP archive, too large, no room on disk). A cancelled
// download ends with an error too. Runs as a routine of the screen that awaits it.
Routine downloadLessonPackage(const AppServices* services, std::string url, LessonDownloadWatch watch,
                              std::function<void(Result<std::vector<std::string>> files)> ended);

// Every entry of `archive` under `dest` at once, "unzipped " + name per entry written and the
// failure itself as an error per entry that is not. The result lists what belongs to this package:
// the entries written now, and those already on disk that `ownedBefore` (its earlier list) names;
// so a file another package wrote never joins this one's list. Entries the lesson rules refuse
// (lesson_entry_rules.h) are logged and neither written nor listed. A full disk, or an entry that
// inflates past its declared size, stops the unpacking with that error, and the files this call
// wrote go again, since no list will name them.
Result<std::vector<std::string>> unzipLessonArchive(std::unique_ptr<ZipArchive> archive,
                                                    const std::string& dest,
                                                    const std::vector<std::string>& ownedBefore);

// Takes `lessonId` off the "packages" list, deletes the files its list (lessonId + "_files.txt")
// names that lie inside the data root, then the list. Nothing at all without the entry.
// Returns false in that case, true once the package was taken off the list.
bool removeLessonPackage(const AppServices& services, const std::string& lessonId);

}  // namespace wf
