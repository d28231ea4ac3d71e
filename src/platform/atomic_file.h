#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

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

    // Opens the temporary file; the folder must exist. False with error() set on failure.
    bool open(const std::filesystem::path& target);
    bool write(std::string_view bytes);
    // Syncs the temporary file, renames it onto the target and syncs the folder. With
    // Existing::Keep an existing target is left as it is and the commit fails ("File exists").
    bool commit(Existing existing = Existing::Replace);
    // Drops the temporary file; the target is untouched.
    void discard();

    bool isOpen() const { return m_fd >= 0; }
    std::uint64_t bytesWritten() const { return m_written; }
    // What went wrong, naming the file.
    const std::string& error() const { return m_error; }
    // The system's reason, so a caller can tell a full disk from other failures.
    std::error_code errorCode() const { return m_code; }
    bool diskFull() const;

    static std::filesystem::path temporaryNameFor(const std::filesystem::path& target);

  private:
    bool fail(std::string what, int errorNumber);

    std::filesystem::path m_target;
    std::filesystem::path m_temp;
    int m_fd = -1;
    std::uint64_t m_written = 0;
    std::string m_error;
    std::error_code m_code;
};

// The whole of `content` through an AtomicFileWriter; the error names the file on failure.
std::error_code writeFileAtomically(const std::filesystem::path& target, std::string_view content,
                                    std::string* error = nullptr);

// Syncs a folder, so a rename or delete inside it is on disk. Best effort: a folder that cannot
// be opened is no reason to fail a write whose data is already in place.
void syncFolder(const std::filesystem::path& folder);

// True for the errors a full disk, an exhausted quota or a file-size limit gives.
bool isDiskFull(std::error_code code);

}  // namespace wf
