#pragma once

#include <string>

#include "services/folder_removal.h"
#include "services/install_plan.h"

namespace wf {

// The record of an installation into a folder of its own (a reader, the covers): the folder's
// installing.txt (folder_changes.h). Undone by deleting what any of the folder's records names,
// through `removal`, over its owner's frames.
class FolderInstallRecord : public InstallRecord {
  public:
    FolderInstallRecord(FolderRemoval removal, std::string folder);

    // Before the archive is fetched into the folder: the folder is made and the record names the
    // archive file, so a crash from then on leaves a record the next start undoes. Frames go on
    // while the record syncs; `prepared` says how it went.
    Routine prepare(Result<>& prepared);
    void complete() override;

  protected:
    Result<> write(const std::vector<std::string>& names) override;
    Result<std::unique_ptr<BackgroundCommit>> writeInBackground(
        const std::vector<std::string>& names) override;
    Routine undo() override;

  private:
    FolderRemoval m_removal;
    std::string m_folder;
};

}  // namespace wf
