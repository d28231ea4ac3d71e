#pragma once

#include "engine/result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace wf {

// The one way the app writes a file that something trusts by its name (files.txt, Manifest.json,
// a downloaded archive, an unpacked entry): the bytes go to a temporary file in the same folder,
// are flushed and synced, the temporary file is renamed onto the name, and the folder is synced.
// A crash or a power cut at any moment leaves the old file (or none) or the whole new one, never
// a part under the name.
//
// The temporary file is `temporaryNameFor(target)` beside the target, so whoever finds an
// interrupted write by the names it meant to write can delete the leftover too. When that name is
// taken (by a file an archive itself holds) a random one is used instead.
class AtomicFileWriter {
  public:
    // What commit() does when the target already exists.
    enum class Existing { Replace, Keep };

    AtomicFileWriter() = default;
    // An uncommitted write is discarded.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Each failure names the file, and is ErrorKind::DiskFull when the device has no room left.

    // Opens the temporary file; the folder must exist.
    Result<> open(const std::filesystem::path& target);
    Result<> write(std::string_view bytes);
    // Syncs the temporary file, renames it onto the target and syncs the folder. With
    // Existing::Keep an existing target is left as it is and the commit fails ("File already
    // exists").
    Result<> commit(Existing existing = Existing::Replace);
    // Drops the temporary file; the target is untouched.
    void discard();

    // For a download that can be resumed: opens the temporary file with what an earlier,
    // interrupted write left in it (creating it when there is none), to write on at its end.
    Result<> openToContinue(const std::filesystem::path& target);
    // Empties the temporary file, to start the content over.
    Result<> restart();
    // Closes the temporary file and leaves it where it is, for a later openToContinue.
    void keep();

    bool isOpen() const { return m_fd >= 0; }
    std::uint64_t bytesWritten() const { return m_written; }

    static std::filesystem::path temporaryNameFor(const std::filesystem::path& target);
    // Deletes `temporary`, the leftover of a write that a kill cut short, unless a writer of this
    // process holds it open right now (on any thread): a sweep of leftovers must never take the
    // file a write under way is filling. True when it was deleted.
    static bool removeUnlessHeld(const std::filesystem::path& temporary);

  private:
    void release();

    std::filesystem::path m_target;
    std::filesystem::path m_temp;
    int m_fd = -1;
    std::uint64_t m_written = 0;
};

// The whole of `content` through an AtomicFileWriter.
Result<> writeFileAtomically(const std::filesystem::path& target, std::string_view content);

// Syncs a folder, so a rename or delete inside it is on disk. Best effort: a folder that cannot
// be opened is no reason to fail a write whose data is already in place.
void syncFolder(const std::filesystem::path& folder);

}  // namespace wf
