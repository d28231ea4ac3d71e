/*
 * Runs the shared install routine for an archive that is already in memory, with a record whose
 * steps do nothing. The stream entry reads and opens the bytes, then joins the archive entry,
 * which starts a routine on the owner. That routine fills the plan, waits for the install and
 * hands over the file names on success.
 */
#include "services/unzip_to_destination.h"

#include <istream>
#include <iterator>

#include "engine/behaviour.h"
#include "engine/log.h"
#include "engine/time.h"
#include "services/install_plan.h"
#include "services/loading_overlay.h"

namespace wf {

namespace {

// Bytes a screen already holds are its own business: nothing to record before they are written,
// nothing to undo when they stop, and the screen keeps its own lists.
class UnrecordedUnpacking final : public InstallRecord {
  public:
    void complete() override {}

  protected:
    Result<> write(const std::vector<std::string>&) override { return {}; }
    Routine undo() override { co_return; }
};

// The cause goes back unchanged, and the step is left out of the log line.
Error loggedFailure(InstallStep, const Error& cause) {
    Log::error("UnZipToDestination: " + cause.text);
    return cause;
}

// The archive and `dest` are taken by value because the routine runs on after the starting call
// has returned; `time` is a reference and must outlive it.
Routine unpack(const Time& time, std::unique_ptr<ZipArchive> archive, std::string dest, UnpackLimits limits,
               Ref<LoadingOverlay> overlay, ListCallback callBack) {
    // Lives in this routine's frame, which lasts through the awaited install, so the plan may
    // point to it.
    UnrecordedUnpacking record;
    InstallPlan plan;
    plan.folder = std::move(dest);
    plan.archive = std::move(archive);
    plan.limits = limits;
    plan.spreadOver = &time;
    plan.record = &record;
    plan.progress = [overlay](float progress) { showProgress(overlay, progress); };
    plan.failure = loggedFailure;
    Result<InstalledFiles> installed = InstalledFiles{};
    co_await install(std::move(plan), installed);
    // Hidden on success and failure alike, and before the callback, which may show the overlay
    // again without having that undone.
    hideOverlay(overlay);
    if (installed && callBack)
        callBack(*installed);
}

}  // namespace

UnzipToDestination::UnzipToDestination(Behaviour& owner, ZipReader& zip, UnpackLimits limits,
                                       Ref<LoadingOverlay> overlay)
    : m_owner(&owner), m_zip(&zip), m_limits(limits), m_overlay(std::move(overlay)) {}

bool UnzipToDestination::fromStream(std::istream& dataStream, const std::string& dest,
                                    ListCallback callBack) const {
    // Reads from the stream's current position to its end.
    std::string bytes{std::istreambuf_iterator<char>(dataStream), std::istreambuf_iterator<char>()};
    Result<std::unique_ptr<ZipArchive>> opened = m_zip->openBytes(std::move(bytes));
    if (!opened) {
        Log::error("UnZipToDestination: " + opened.error());
        return false;
    }
    fromArchive(std::move(*opened), dest, std::move(callBack));
    return true;
}

void UnzipToDestination::fromArchive(std::unique_ptr<ZipArchive> archive, const std::string& dest,
                                     ListCallback callBack) const {
    m_owner->startRoutine(
        unpack(m_owner->time(), std::move(archive), dest, m_limits, m_overlay, std::move(callBack)));
}

}  // namespace wf
