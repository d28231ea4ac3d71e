#pragma once

#include "engine/result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace wf {

struct ZipEntry {
    // Exactly as stored in the archive (forward slashes, relative to the archive root).
    std::string name;
    bool isDirectory = false;
    // The uncompressed size the archive declares; extraction never writes more than this.
    std::uint64_t size = 0;
};

// An entry's extraction gives where the entry landed, or why it did not. Most failures concern
// one entry (a refused name, an existing file, damaged data, a folder or file that cannot be
// made) and unpacking goes on with the next; ErrorKind::Oversized (the entry inflates to more than
// its declared size) and ErrorKind::DiskFull mean that going on would only fill the disk.

// One entry's extraction a piece at a time, so that a large entry can be spread over frames. The
// file appears under its name only when the last piece is written; an extraction dropped before
// that leaves nothing behind.
class ZipEntryExtraction {
  public:
    virtual ~ZipEntryExtraction() = default;
    // Writes the next piece (at most `ZipArchive::PIECE_BYTES`); true once the entry is finished,
    // and then result() holds its outcome.
    virtual bool step() = 0;
    virtual const Result<std::filesystem::path>& result() const = 0;
    // True once the rest goes on by itself, away from the caller's thread: the pieces inflated on a
    // worker, the sync to disk (BackgroundCommit). step() then writes nothing and only asks whether
    // that has ended.
    virtual bool syncing() const { return false; }
    // While syncing, waits up to `seconds` for it to end.
    virtual void waitForSync(double seconds) { (void)seconds; }
};

// An opened archive. Entries keep archive order.
class ZipArchive {
  public:
    virtual ~ZipArchive() = default;
    virtual const std::vector<ZipEntry>& entries() const = 0;
    // The archive's own size in bytes (the file or the buffer it was opened from).
    virtual std::uint64_t byteSize() const = 0;
    // Writes entry `index` under `folder`: missing folders are created, a directory entry only
    // makes its folder, an existing file is never replaced, and a name that would leave the
    // folder (absolute, "..", a symbolic link) is refused. The file appears under its name only
    // once it is complete and synced (AtomicFileWriter).
    virtual Result<std::filesystem::path> extract(std::size_t index, const std::filesystem::path& folder) = 0;
    // The same as extract, in pieces. Without an override, the whole of extract in the first piece.
    virtual std::unique_ptr<ZipEntryExtraction> beginExtract(std::size_t index,
                                                             const std::filesystem::path& folder);

    // The most one piece of an extraction inflates and writes.
    static constexpr std::size_t PIECE_BYTES = 64 * 1024;
};

class ZipReader {
  public:
    virtual ~ZipReader() = default;
    // Never an empty archive pointer on success.
    virtual Result<std::unique_ptr<ZipArchive>> openFile(const std::filesystem::path& file) = 0;
    // The archive keeps the bytes it is opened from for as long as it lives.
    virtual Result<std::unique_ptr<ZipArchive>> openBytes(std::string bytes) = 0;
};

}  // namespace wf
