#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/result.h"
#include "engine/routine.h"
#include "platform/background_commit.h"
#include "platform/background_work.h"
#include "platform/zip_reader.h"
#include "services/app_services.h"
#include "services/unpack_limits.h"
#include "services/zip_unpacker.h"

namespace wf {

class Time;

// The stored names of the entries an installation wrote, in archive order.
using InstalledFiles = std::vector<std::string>;

// The record that makes one kind of installation safe to cut short at any moment: it names what
// may be written before a byte of it is, counts the installation as done as its very last step,
// and deletes what it named when the installation fails. Where it lives and how it is undone are
// the kind's own (a folder's installing.txt for readers and covers, the lesson changes folder for
// lesson packages).
class InstallRecord {
  public:
    virtual ~InstallRecord() = default;

    // What the entries of an archive will write that the record must name first.
    using Namer = std::function<std::vector<std::string>(const std::vector<ZipEntry>& entries)>;
    // How this record finds those names. The archive may be opened and named off the frame
    // (InstallPlan::opensOn), and that work may outlive the record: the function holds copies of
    // what it needs and touches nothing else. By default every entry that is not
    // ZipUnpacker::isSkipped.
    virtual Namer namesToRecord() const;
    // What write() does, as a function that holds copies of what it needs, for the work off the
    // frame to write the record there, its sync included: a record of tens of thousands of names
    // took a busy disk longer than a frame to sync. Null by default: write() in the frame.
    using Writer = std::function<Result<>(const std::vector<std::string>& names)>;
    virtual Writer writerOffTheFrame() const { return nullptr; }
    // Adds `names` to the record.
    Result<> record(const std::vector<std::string>& names);
    // The same, with frames going on while the record syncs (writeInBackground); `recorded` says
    // how it went once it has landed.
    Routine recordOffTheFrame(std::vector<std::string> names, Result<>& recorded);
    // Takes the outcome of the Writer, run where the archive was opened, as the record's own.
    Result<> recordWritten(Result<> written);
    // The installation's last step: once it is done, it counts as installed.
    virtual void complete() = 0;
    // Deletes what the record names and the record, when one was written.
    Routine undoIfRecorded();
    bool recorded() const { return m_recorded; }

  protected:
    virtual Result<> write(const std::vector<std::string>& names) = 0;
    // The write with its sync handed to the disk thread: the commit under way, or null when the
    // record was written in this frame already, as by default (write()).
    virtual Result<std::unique_ptr<BackgroundCommit>> writeInBackground(
        const std::vector<std::string>& names);
    virtual Routine undo() = 0;

  private:
    bool m_recorded = false;
};

// The steps of an installation, for a failure's words.
enum class InstallStep { Open, Limits, Record, Unpack, List, Cancelled };

// How one archive is installed; install() carries it out the same way for every kind of download.
struct InstallPlan {
    // Where the entries land.
    std::string folder;
    // What the archive may ask of the disk, checked against its declared sizes and the free space
    // at `folder` before a byte is written.
    UnpackLimits limits;
    // The archive: one already open, or a file on disk, deleted once unpacked (its record names
    // it), or when both are empty the bytes in memory, handed over to the archive.
    std::unique_ptr<ZipArchive> archive;
    std::string archiveFile;
    std::string archiveBytes;
    // Opens it; until set, the null reader, and the installation fails at its first step.
    NotNull<ZipReader> zipReader{noServices().zip};
    // Where the archive is opened, checked against the limits, its names found and, when the record
    // has a Writer, recorded: opening one of tens of thousands of entries takes longer than a frame.
    // Null: in the frame the installation starts. The reader must outlive the work (a program's own
    // does).
    BackgroundWork* opensOn = nullptr;
    // Spread over the frames of this time, a batch per frame within the frame budget; null: all of
    // it in the frame it starts.
    const Time* spreadOver = nullptr;
    // The list file written with the installed names once unpacked; empty: the caller lists them
    // (it adds files of its own, or keeps lists of its own).
    std::string filesList;
    // Whether the installation is completed once unpacked and listed, or stays recorded as under
    // way until the caller has added what it adds and calls record.complete().
    bool completes = true;
    // Required; it outlives the installation.
    InstallRecord* record = nullptr;
    // What the kind decides per entry.
    ZipUnpacker::EntryRules entries;
    // After each batch of entries, how far the unpacking has come (0 to 1).
    std::function<void(float progress)> progress;
    // Asked before each batch: true stops the installation, which is undone then.
    std::function<bool()> cancelled;
    // The failure at `step` (`cause` is the step's own error) as the caller reports it, logged as
    // it should be. Without it the words are a reader's ("Disk Error: ...", "Archive Error: ...",
    // "The downloaded file is not a readable ZIP archive: ..."), logged after
    // "downloadAndUnzipToDestination: ".
    std::function<Error(InstallStep step, const Error& cause)> failure;
};

// Carries out `plan` inside a routine of its owner (it dies with it): opens the archive, checks it
// against the limits, records what it will write, unpacks it, deletes the archive file, writes the
// list file and completes the record, as far as the plan asks. `installed` gets the names
// unpacked, or the failure in the plan's words once what was recorded is undone. A cancel ends
// with ErrorKind::Cancelled, undone as well.
Routine install(InstallPlan plan, Result<InstalledFiles>& installed);

}  // namespace wf
