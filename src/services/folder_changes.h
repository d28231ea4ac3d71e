#pragma once

#include "engine/result.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wf {

class BackgroundCommit;

// The records that make a change to an installation folder safe to cut short at any moment
// (storage_layout.h names them). An installation first records what it may write
// (installing.txt), writes, then writes files.txt and deletes its record as the very last step.
// A removal first renames files.txt to removing.txt (so the folder is at once not installed),
// deletes what it names, then that list. A start that finds either record undoes or finishes the
// change before anything is shown, so what the grid shows always matches the files on disk.

// The lines of a list file; empty when there is none. Fails only when one exists and cannot be
// read.
Result<std::vector<std::string>> readListFile(const std::string& file);

// Adds `names` to what the folder's installing record names (written atomically, before the
// files it names are).
Result<> recordInstalling(const std::string& folder, const std::vector<std::string>& names);
// The same with the sync on the disk thread: the record names `names` once the commit has landed.
Result<std::unique_ptr<BackgroundCommit>> recordInstallingInBackground(const std::string& folder,
                                                                       const std::vector<std::string>& names);

// The last step of an installation: its record goes, and with it the folder counts as installed.
// A record that cannot be deleted is logged; the next start then undoes the installation.
void completeInstallation(const std::string& folder);
// The same step without the log, for the disk thread: fails with the words the log would show.
Result<> clearInstallingRecord(const std::string& folder);

// `folder` itself and the folders up to two levels below it (the covers, each level, each
// reader) that hold an unfinished change.
std::vector<std::string> foldersWithUnfinishedChanges(const std::string& root);

// Deletes the file `folder`/`entry` and the temporary file an interrupted write of it may have
// left (AtomicFileWriter::temporaryNameFor); folders, missing files and entries that would leave
// the folder are skipped. Logs "Deleting " + the location for the file.
void removeListedFile(const std::string& folder, std::string_view entry);

}  // namespace wf
