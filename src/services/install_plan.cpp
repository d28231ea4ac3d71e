#include "services/install_plan.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/log.h"
#include "engine/time.h"
#include "services/text_files.h"
#include "services/until_landed.h"

namespace wf {

namespace {

// A reader's words for a failure, logged as a reader's installation always logged them.
Error readerFailure(InstallStep step, const Error& cause) {
    Error worded = cause;
    switch (step) {
        case InstallStep::Open:
            worded.text = "The downloaded file is not a readable ZIP archive: " + cause.text;
            break;
        case InstallStep::Record:
        case InstallStep::List:
            worded.text = "Disk Error: " + cause.text;
            break;
        case InstallStep::Unpack:
            worded.text = cause.kind == ErrorKind::Oversized
                              ? "Archive Error: archive is not what it claims: " + cause.text
                              : "Disk Error: " + cause.text;
            break;
        case InstallStep::Limits:
        case InstallStep::Cancelled:
            break;
    }
    if (step != InstallStep::Cancelled)
        Log::error("downloadAndUnzipToDestination: " + worded.text);
    return worded;
}

Result<std::unique_ptr<ZipArchive>> openArchive(ZipReader& zip, InstallPlan& plan) {
    if (plan.archive)
        return std::move(plan.archive);
    if (!plan.archiveFile.empty())
        return zip.openFile(plan.archiveFile);
    return zip.openBytes(std::move(plan.archiveBytes));
}

}  // namespace

std::vector<std::string> InstallRecord::namesToRecord(const std::vector<ZipEntry>& entries) const {
    std::vector<std::string> names;
    for (const ZipEntry& entry : entries)
        if (!ZipUnpacker::isSkipped(entry.name))
            names.push_back(entry.name);
    return names;
}

Result<> InstallRecord::record(const std::vector<std::string>& names) {
    Result<> written = write(names);
    // The record is written atomically: one that failed names nothing.
    if (written)
        m_recorded = true;
    return written;
}

Result<std::unique_ptr<BackgroundCommit>> InstallRecord::writeInBackground(
    const std::vector<std::string>& names) {
    if (Result<> written = write(names); !written)
        return written.failure();
    return std::unique_ptr<BackgroundCommit>();
}

Routine InstallRecord::recordOffTheFrame(std::vector<std::string> names, Result<>& recorded) {
    Result<std::unique_ptr<BackgroundCommit>> commit = writeInBackground(names);
    if (commit && !*commit)
        recorded = Result<>();
    else
        co_await untilLanded(std::move(commit), recorded);
    // The record is written atomically: one that failed names nothing.
    if (recorded)
        m_recorded = true;
}

Routine InstallRecord::undoIfRecorded() {
    if (!std::exchange(m_recorded, false))
        co_return;
    co_await undo();
}

Routine install(InstallPlan plan, Result<InstalledFiles>& installed) {
    InstallRecord& record = *plan.record;
    const std::function<Error(InstallStep, const Error&)> failure =
        plan.failure ? plan.failure : readerFailure;
    std::optional<Error> failed;

    Result<std::unique_ptr<ZipArchive>> opened = openArchive(plan.zipReader, plan);
    plan.archiveBytes = {};
    if (!opened) {
        failed = failure(InstallStep::Open, opened.failure());
    } else if (Result<> allowed = checkUnpackLimits(**opened, freeBytesAt(plan.folder), plan.limits);
               !allowed) {
        failed = failure(InstallStep::Limits, allowed.failure());
    } else {
        Result<> recorded;
        co_await record.recordOffTheFrame(record.namesToRecord((*opened)->entries()), recorded);
        if (!recorded)
            failed = failure(InstallStep::Record, recorded.failure());
    }

    InstalledFiles names;
    if (!failed) {
        ZipUnpacker unpacker(std::move(*opened), plan.folder, std::move(plan.entries));
        const auto cancelled = [&plan] { return plan.cancelled && plan.cancelled(); };
        if (plan.spreadOver) {
            co_await nextFrame();
            while (!cancelled() && !unpacker.step(*plan.spreadOver)) {
                if (plan.progress)
                    plan.progress(unpacker.progress());
                co_await nextFrame();
            }
        } else {
            unpacker.runToEnd();
        }
        if (cancelled())
            failed = failure(InstallStep::Cancelled,
                             Error{"The installation was cancelled.", ErrorKind::Cancelled});
        else if (!unpacker.stopReason().empty())
            failed = failure(InstallStep::Unpack, unpacker.stopCause());
        names = unpacker.takeFileNames();
    }

    if (!failed && !plan.archiveFile.empty()) {
        std::error_code ec;
        std::filesystem::remove(plan.archiveFile, ec);
    }
    if (!failed && !plan.filesList.empty()) {
        if (Result<> listed = writeToTextFile(names, plan.filesList); !listed)
            failed = failure(InstallStep::List, listed.failure());
    }
    if (failed) {
        co_await record.undoIfRecorded();
        installed = std::move(*failed);
        co_return;
    }
    if (plan.completes)
        record.complete();
    installed = std::move(names);
}

}  // namespace wf
