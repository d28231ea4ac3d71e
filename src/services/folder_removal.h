#pragma once

#include <string>
#include <vector>

#include "engine/ref.h"
#include "services/callbacks.h"

namespace wf {

class Effects;
class LoadingOverlay;

// Frame-spread removal of what a folder's lists name (folder_changes.h has the records): the
// removal of an installed folder, and the undoing of a change to a folder that was cut short. The
// work runs as steps of `owner`, in batches of FRAME_BATCH_SECONDS of real time, its progress on
// `overlay`: once the owner is destroyed it stops and calls nothing back, and the record it leaves
// lets the next start finish it. A value to make where needed, like WebRequests.
class FolderRemoval {
  public:
    explicit FolderRemoval(Effects& owner, Ref<LoadingOverlay> overlay = {});

    // Deletes every file that `path`/files.txt lists, then the list itself; then calls `callBack`.
    // The list is first renamed to removing.txt, so the folder is not installed from the first
    // moment and a start after a crash finishes the removal (finishInterruptedChanges). Entries
    // that are empty, absolute, climb out of `path` or name folders are skipped. Without a list it
    // logs and never calls back; a list that cannot be read is logged and kept with every file it
    // names, and `callBack` still runs on the next step pass.
    void removeFilesInDir(const std::string& path, Callback callBack) const;
    // Undoes an installation of `path` that was cut short, or finishes a removal: everything its
    // records (installing.txt, removing.txt, files.txt) name is deleted over frames, the records
    // last; then `callBack`.
    void undoUnfinishedChange(const std::string& path, Callback callBack) const;
    // undoUnfinishedChange for every folder under `root` (two levels deep) that holds a record,
    // one after the other; then `callBack`, at once when there is none.
    void finishInterruptedChanges(const std::string& root, Callback callBack) const;

  private:
    // The step that deletes `entries` of `path` a batch per frame, then hides the overlay and
    // calls `callBack`.
    void deleteListedOverFrames(const std::string& path, std::vector<std::string> entries,
                                Callback callBack) const;

    Effects* m_owner;
    Ref<LoadingOverlay> m_overlay;
};

}  // namespace wf
