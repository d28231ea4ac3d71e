#pragma once

#include <string>

#include "services/install_plan.h"

namespace wf {

class BaseUtilsMono;

// The record of an installation into a folder of its own (a reader, the covers): the folder's
// installing.txt (folder_changes.h). Undone by deleting what any of the folder's records names,
// over frames of `owner`, which shows it on its loading screen.
class FolderInstallRecord : public InstallRecord {
  public:
    FolderInstallRecord(BaseUtilsMono& owner, std::string folder);

    // Before the archive is fetched into the folder: the folder is made and the record names the
    // archive file, so a crash from then on leaves a record the next start undoes.
    Result<> prepare();
    void complete() override;

  protected:
    Result<> write(const std::vector<std::string>& names) override;
    Routine undo() override;

  private:
    BaseUtilsMono& m_owner;
    std::string m_folder;
};

}  // namespace wf
