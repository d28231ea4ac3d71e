#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/zip_reader.h"

namespace wf {

class Time;

// The unpacker of every screen: walks an opened archive's entries in archive order, skipping
// the entries isSkipped names, listing each other one before it extracts it under `dest`. It
// knows nothing of routines or overlays: install() (install_plan.h) runs it a batch per frame, each
// batch ending once FRAME_BATCH_SECONDS of real time has passed, or in one go.
class ZipUnpacker {
  public:
    // The log line of one handled entry; the default writes "unzipped to " + the target, or the
    // error "Failed to unzip " + name + ": " + the failure.
    using EntryLog = std::function<void(const std::string& storedName, const std::string& dest,
                                        const Result<std::filesystem::path>& result)>;
    static void defaultEntryLog(const std::string& storedName, const std::string& dest,
                                const Result<std::filesystem::path>& result);

    // What a kind of installation decides per entry; the defaults are a reader's.
    struct EntryRules {
        // Entries left out besides the isSkipped ones, neither written nor listed; the rule logs
        // why. None by default.
        std::function<bool(const std::string& storedName)> leavesOut;
        EntryLog log = defaultEntryLog;
        // Whether an entry that failed is listed all the same. By default it is: the installation
        // may have touched a file by that name, and a later removal looks for it.
        std::function<bool(const std::string& storedName)> listsFailed;
    };

    ZipUnpacker(std::unique_ptr<ZipArchive> archive, std::string dest, EntryLog log = defaultEntryLog);
    ZipUnpacker(std::unique_ptr<ZipArchive> archive, std::string dest, EntryRules rules);

    // Resource-fork and Finder metadata entries that a Mac adds to archives it makes, and a
    // top-level files.txt, installing.txt or removing.txt: those names are the installation's own
    // records (files.txt marks the folder as installed and never names itself).
    static bool isSkipped(std::string_view storedName);

    // One step run. When every entry has been handled already, or the unpacking has stopped,
    // returns true and does nothing else (so the last entry is always followed by one more frame).
    // Otherwise works until the budget, measured on `time`'s budget clock after each piece of an
    // entry (ZipEntryExtraction), is used up or nothing is left to do in this frame, at least one
    // piece, and returns false. A large entry goes on over as many frames as it needs. An entry
    // that goes on by itself (ZipEntryExtraction::syncing: inflated on a worker, synced to disk)
    // lets the next ones start, at most MAX_SYNCING at once; entries are handled (logged, listed,
    // counted) in archive order once they have ended. The step never waits for them.
    bool step(const Time& time);
    // Every entry not handled yet, with no budget.
    void runToEnd();
    // Once stopped early (a cancel, a failure): true when none of the entries it started goes on by
    // itself any more, so that it goes without waiting for an inflation or a sync. Asks each of them
    // without waiting; handles none.
    bool settled();

    // Entries handled so far over the entry count; 1 for an empty archive.
    float progress() const;
    std::size_t handled() const { return m_idx; }
    std::size_t count() const { return m_entries.size(); }
    // The stored names of the handled entries, skipped ones left out, failed ones kept.
    const std::vector<std::string>& fileNames() const { return m_fileNames; }
    std::vector<std::string> takeFileNames() { return std::move(m_fileNames); }
    // Why the unpacking stopped before the end (an entry larger than it declares, a full disk),
    // with the error prefix a caller reports it under; empty while it goes on or when it ran to
    // the end. Other failures concern one entry and never stop it.
    const std::string& stopReason() const { return m_stopReason; }
    // The entry's own failure that stopped it (ErrorKind::Oversized or DiskFull), without the
    // prefix; Failed and empty while it goes on or when it ran to the end.
    const Error& stopCause() const { return m_stopCause; }

    // Entries started ahead of the one handled next, under way or done: enough that the inflating
    // and disk threads always have work between two frames, few enough that open files stay
    // bounded.
    static constexpr std::size_t MAX_SYNCING = 32;

  private:
    // An entry whose writing has ended, waiting for its turn to be handled; no extraction for a
    // skipped entry.
    struct Written {
        std::unique_ptr<ZipEntryExtraction> extraction;
        bool finished = false;  // its step() said so; never asked again
    };

    // One piece of work: starts the next entry, or writes the next piece of the one under way.
    // False when there is nothing to write until a sync ends.
    bool advance();
    // Handles the entry at the front once its sync has ended, and the skipped ones before it; true
    // when it handled any.
    bool handleWritten();
    // Waits up to `seconds` for the sync of the entry handled next.
    void waitForSync(double seconds);
    void finishEntry(const Result<std::filesystem::path>& result);
    bool working() const { return m_idx < m_entries.size() && m_stopReason.empty(); }

    std::unique_ptr<ZipArchive> m_archive;
    // The entry being written and those written ahead; declared after the archive, so they go
    // first. Dropping them drops their syncs: nothing lands under their names afterwards.
    std::unique_ptr<ZipEntryExtraction> m_current;
    std::deque<Written> m_written;
    std::string m_dest;
    EntryRules m_rules;
    std::vector<ZipEntry> m_entries;
    std::vector<std::string> m_fileNames;
    std::size_t m_idx = 0;   // the next entry to handle
    std::size_t m_next = 0;  // the next entry to start writing
    std::string m_stopReason;
    Error m_stopCause;
};

}  // namespace wf
