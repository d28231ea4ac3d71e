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
// it from the bytes, check it against the unpack limits (declared sizes, unpackMaxRatio, free
// space less unpackSpareMegabytes) before a byte is written, record what it may write
// (lesson_changes.h) and unpack its entries under the data root over frames. Then `ended` with the
// entries this package wrote, or with an error whose text says why in words a person reads in a
// popup (not found, no connection, not a ZIP archive, too large, no room on disk). A cancelled
// download ends with an error too. On success the installation stays recorded as under way: the
// screen lists the package, then calls completeLessonInstalling (or undoLessonInstalling when it
// cannot list it). A failure or cancel has undone what was written. Runs as a routine of the
// screen that awaits it.
Routine downloadLessonPackage(const AppServices* services, std::string url, LessonDownloadWatch watch,
                              std::function<void(Result<std::vector<std::string>> files)> ended);

// Takes `lessonId` off the "packages" list, deletes the files its list (lessonId + "_files.txt")
// names that lie inside the data root, then the list, and with `withIndexList` its index list too.
// The list is first moved into the package's removing record, so a start after a crash finishes
// the removal. Nothing at all without the entry. Returns false in that case, true once the package
// was taken off the list.
bool removeLessonPackage(const AppServices& services, const std::string& lessonId,
                         bool withIndexList = false);

}  // namespace wf
