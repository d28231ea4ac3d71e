#include "services/install_plan.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/log.h"
#include "engine/time.h"
#include "services/off_the_frame.h"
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

// What an installation opens and names before anything is recorded. Shared with the work that
// does it off the frame, it owns all that work reads, so the work may outlive the installation.
struct Opening {
    ZipReader* zip = nullptr;
    std::string archiveFile;
    std::string archiveBytes;
    std::string folder;
    UnpackLimits limits;
    InstallRecord::Namer namer;
    InstallRecord::Writer writer;
    // One already open, or what it leaves: the archive and the names to record, the Writer's
    // outcome when it has one, or the step that refused it.
    std::unique_ptr<ZipArchive> archive;
    std::vector<std::string> names;
    std::optional<Result<>> written;
    std::optional<std::pair<InstallStep, Error>> refused;
};

void openAndName(Opening& opening) {
    Result<std::unique_ptr<ZipArchive>> opened =
        opening.archive               ? Result<std::unique_ptr<ZipArchive>>(std::move(opening.archive))
        : opening.archiveFile.empty() ? opening.zip->openBytes(std::move(opening.archiveBytes))
                                      : opening.zip->openFile(opening.archiveFile);
    opening.archiveBytes = {};
    if (!opened) {
        opening.refused.emplace(InstallStep::Open, opened.failure());
        return;
    }
    if (Result<> allowed = checkUnpackLimits(**opened, freeBytesAt(opening.folder), opening.limits);
        !allowed) {
        opening.refused.emplace(InstallStep::Limits, allowed.failure());
        return;
    }
    opening.names = opening.namer((*opened)->entries());
    if (opening.writer)
        opening.written = opening.writer(opening.names);
    opening.archive = std::move(*opened);
}

}  // namespace

InstallRecord::Namer InstallRecord::namesToRecord() const {
    return [](const std::vector<ZipEntry>& entries) {
        std::vector<std::string> names;
        for (const ZipEntry& entry : entries)
            if (!ZipUnpacker::isSkipped(entry.name))
                names.push_back(entry.name);
        return names;
    };
}

Result<> InstallRecord::record(const std::vector<std::string>& names) {
    return recordWritten(write(names));
}

Result<> InstallRecord::recordWritten(Result<> written) {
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
    const auto cancelled = [&plan] { return plan.cancelled && plan.cancelled(); };
    const Error cancel{"The installation was cancelled.", ErrorKind::Cancelled};

    const auto opening = std::make_shared<Opening>();
    opening->zip = &plan.zipReader.get();
    opening->archive = std::move(plan.archive);
    opening->archiveFile = plan.archiveFile;
    opening->archiveBytes = std::move(plan.archiveBytes);
    opening->folder = plan.folder;
    opening->limits = plan.limits;
    opening->namer = record.namesToRecord();
    if (plan.opensOn) {
        opening->writer = record.writerOffTheFrame();
        const std::function<void()> work = [opening] { openAndName(*opening); };
        // The end is this routine's: one that has gone hears nothing.
        const Lifetime awaiting;
        co_await offTheFrame(*plan.opensOn, awaiting, work);
    } else {
        openAndName(*opening);
    }
    if (opening->refused) {
        failed = failure(opening->refused->first, opening->refused->second);
    } else if (opening->written) {
        if (Result<> recorded = record.recordWritten(std::move(*opening->written)); !recorded)
            failed = failure(InstallStep::Record, recorded.failure());
    } else if (!cancelled()) {
        Result<> recorded;
        co_await record.recordOffTheFrame(std::move(opening->names), recorded);
        if (!recorded)
            failed = failure(InstallStep::Record, recorded.failure());
    }
    // Cancelled meanwhile: what was recorded is undone below.
    if (!failed && cancelled())
        failed = failure(InstallStep::Cancelled, cancel);

    InstalledFiles names;
    if (!failed) {
        ZipUnpacker unpacker(std::move(opening->archive), plan.folder, std::move(plan.entries));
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
            failed = failure(InstallStep::Cancelled, cancel);
        else if (!unpacker.stopReason().empty())
            failed = failure(InstallStep::Unpack, unpacker.stopCause());
        names = unpacker.takeFileNames();
        // Stopped: what it started still goes on by itself, and letting it go would wait for that
        // in the frame (a sync's length, tens of milliseconds on a busy disk). It ends over frames
        // instead; the undo, on the disk thread after it, deletes what it wrote.
        if (failed && plan.spreadOver)
            while (!unpacker.settled())
                co_await nextFrame();
    }

    if (!failed && !plan.archiveFile.empty()) {
        // Freeing a large archive's blocks held the frame for several milliseconds; the disk
        // thread does it in turn with the syncs.
        std::function<Result<>()> removeArchive = [archive = plan.archiveFile] {
            std::error_code ec;
            std::filesystem::remove(archive, ec);
            return Result<>();
        };
        Result<> removed;
        co_await untilLanded(std::make_unique<BackgroundCommit>(std::move(removeArchive)), removed);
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
