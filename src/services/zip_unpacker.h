#pragma once

#include <cstddef>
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
// knows nothing of routines or overlays: unzipOverFrames (unzip_to_destination.h) runs it a batch
// per frame, each batch ending once FRAME_BATCH_SECONDS of real time has passed; unzipAllNow runs it in one
// go.
class ZipUnpacker {
  public:
    // The log line of one handled entry; the default writes "unzipped to " + the target, or the
    // error "Failed to unzip " + name + ": " + the failure.
    using EntryLog = std::function<void(const std::string& storedName, const std::string& dest,
                                        const Result<std::filesystem::path>& result)>;
    static void defaultEntryLog(const std::string& storedName, const std::string& dest,
                                const Result<std::filesystem::path>& result);

    ZipUnpacker(std::unique_ptr<ZipArchive> archive, std::string dest, EntryLog log = defaultEntryLog);

    // Resource-fork and Finder metadata entries that a Mac adds to archives it makes, and a
    // top-level files.txt, installing.txt or removing.txt: those names are the installation's own
    // records (files.txt marks the folder as installed and never names itself).
    static bool isSkipped(std::string_view storedName);

    // One step run. When every entry has been handled already, or the unpacking has stopped,
    // returns true and does nothing else (so the last entry is always followed by one more frame).
    // Otherwise works until the budget, measured on `time`'s budget clock after each piece of an
    // entry (ZipEntryExtraction), is used up or no entry is left, at least one piece, and returns
    // false. A large entry goes on over as many frames as it needs.
    bool step(const Time& time);
    // Every entry not handled yet, with no budget.
    void runToEnd();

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

  private:
    // One piece of work: starts the next entry, or writes the next piece of the one under way.
    void advance();
    void finishEntry(const Result<std::filesystem::path>& result);

    std::unique_ptr<ZipArchive> m_archive;
    // The entry being written; declared after the archive, so it goes first.
    std::unique_ptr<ZipEntryExtraction> m_current;
    std::string m_dest;
    EntryLog m_log;
    std::vector<ZipEntry> m_entries;
    std::vector<std::string> m_fileNames;
    std::size_t m_idx = 0;
    std::string m_stopReason;
};

}  // namespace wf
