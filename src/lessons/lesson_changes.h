#pragma once

#include <string>
#include <vector>

#include "engine/result.h"
#include "engine/routine.h"

namespace wf {

struct AppServices;
class Preferences;

// The records that make a lesson package's change to the data root safe to cut short at any
// moment, kept in their own folder under the root, where no package entry may land. An
// installation first records every name it may write (the entries not on disk yet, and the
// root-level pages they give), writes, lists the package, and deletes its record last. A removal
// first moves the package's files list into a removing record, so the package is at once no longer
// installed, then deletes what it names. A screen's start finishes both, on the disk thread: a
// recorded installation whose package is not listed is undone, a recorded removal is finished.
inline constexpr const char* LESSON_CHANGES_FOLDER = ".lesson-changes";

std::string lessonInstallingRecord(const std::string& root, const std::string& name);
std::string lessonRemovingRecord(const std::string& root, const std::string& name);

// Records `names` (relative to the root) as what the installation of package `name` may write.
Result<> recordLessonInstalling(const std::string& root, const std::string& name,
                                const std::vector<std::string>& names);
// The last step of an installation, once the package is listed.
void completeLessonInstalling(const std::string& root, const std::string& name);
// Deletes every file the installation of `name` recorded, the package's lists when it is not
// listed, then the record.
void undoLessonInstalling(const AppServices& services, const std::string& name);
// The same on the disk thread, in turn with the syncs handed to it before (so none of the
// installation's files lands after its undo), while frames go on: resolving tens of thousands of
// recorded names on the disk held one frame for a second. The record goes last, so a kill on the
// way leaves it for the next start. Runs as a routine of the screen that awaits it.
Routine undoLessonInstallingOffTheFrame(const AppServices& services, std::string name);

// Deletes the files a removing record (or a files list) names, skipping what the lesson rules or
// the data root's bounds keep out of a package's reach.
void deleteLessonFiles(const std::string& root, const std::vector<std::string>& names);

// What a lesson screen's start finishes: undoes or finishes what a crash cut short, then deletes
// the temporary files of atomic writes that a kill left under the data root, outside the reader
// folders and the covers. Self-contained for the disk thread; each step keeps the records, so a
// kill on the way leaves what the next start finishes.
void finishLessonChangesOnDisk(const std::string& root, Preferences& preferences);
// The same on the disk thread, frames going on: at thousands of recorded names it held the start
// frame for a quarter of a second. Runs as a routine of the screen that starts it.
Routine finishInterruptedLessonChanges(const AppServices& services);
// From a start's finishing until its end (or its routine has gone): a download waits for it, since
// what it finds on disk to name as new would change under it.
bool lessonChangesFinishing();

}  // namespace wf
