/*
 * A writer goes from open or openToContinue through write to commit, keep or discard. m_fd tells
 * whether the file is open and m_temp whether a temporary still belongs to this writer; they are
 * cleared separately because commit closes before it renames. Giving up m_temp goes through
 * release, which also takes the name out of the process-wide set that removeUnlessHeld consults.
 * The lock covers that set, not a writer's own members.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace wf {

namespace {

// A bare name such as "files.txt" has an empty parent path, which could not be opened for syncing,
// so it becomes ".".
std::filesystem::path folderOf(const std::filesystem::path& target) {
    return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

// Renames without ever replacing an existing file, in one step: checking first and renaming after
// would let a file appear in between.
int renameNoReplace(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    // These two codes mean the flag is unsupported; others, such as EEXIST for a taken name, go
    // back with errno intact for commit to read.
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // File systems without the flag: a hard link fails just the same when the name is taken.
    if (::link(from, to) != 0)
        return -1;
    ::unlink(from);
    return 0;
}

// The temporary files the writers of this process hold. A name joins under the lock before its
// file is made and leaves once the file is renamed or gone, and a sweep checks and deletes under
// the same lock, so no sweep falls between a writer making its file and claiming it.
struct HeldTemporaries {
    std::mutex guard;
    std::set<std::string> names;
};

HeldTemporaries& heldTemporaries() {
    static HeldTemporaries held;
    return held;
}

// Makes one key for different spellings of a path, so "a/../b" and "b" match in the set; symbolic
// links are not resolved.
std::string heldName(const std::filesystem::path& temporary) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(temporary, ec);
    return (ec ? temporary : absolute).lexically_normal().string();
}

}  // namespace

AtomicFileWriter::~AtomicFileWriter() {
    discard();
}

// For "data/files.txt" this gives "data/.files.txt.wf-part".
std::filesystem::path AtomicFileWriter::temporaryNameFor(const std::filesystem::path& target) {
    return folderOf(target) / ("." + target.filename().string() + ".wf-part");
}

Result<> AtomicFileWriter::open(const std::filesystem::path& target) {
    discard();
    m_target = target;
    m_written = 0;
    std::filesystem::path temp = temporaryNameFor(target);
    HeldTemporaries& held = heldTemporaries();
    const std::lock_guard lock(held.guard);
    m_fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // O_EXCL refuses a name that exists, whoever made it. mkostemp then replaces the six X's in
    // place, so pattern holds the real name afterwards.
    if (m_fd < 0 && errno == EEXIST) {
        std::string pattern = temp.string() + ".XXXXXX";
        m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        temp = pattern;
    }
    if (m_fd < 0)
        return systemError("Cannot write " + temp.string(), errno);
    held.names.insert(heldName(temp));
    m_temp = std::move(temp);
    return {};
}

Result<> AtomicFileWriter::write(std::string_view bytes) {
    if (m_fd < 0)
        return Error{"Cannot write " + m_target.string() + ": no file is open"};
    // A call may take fewer bytes than asked: if 4 of 10 are accepted, the next round offers the
    // remaining 6. On failure the temporary and the count stay, leaving the caller to choose
    // between discard and keep.
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return systemError("Cannot write " + m_temp.string(), errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
        m_written += static_cast<std::uint64_t>(n);
    }
    return {};
}

Result<> AtomicFileWriter::commit(Existing existing) {
    if (m_fd < 0)
        return Error{"Cannot write " + m_target.string() + ": no file is open"};
    // A full disk often shows only here: the data was cached and finds no room when written out.
    if (::fsync(m_fd) != 0) {
        // The error is built before discard, whose close and unlink may change errno.
        Error failed = systemError("Cannot write " + m_temp.string(), errno);
        discard();
        return failed;
    }
    const int closed = ::close(m_fd);
    // Cleared even if close failed, so that discard does not close a number another thread may
    // have been given since.
    m_fd = -1;
    if (closed != 0) {
        Error failed = systemError("Cannot write " + m_temp.string(), errno);
        discard();
        return failed;
    }
    const int renamed = existing == Existing::Replace ? ::rename(m_temp.c_str(), m_target.c_str())
                                                      : renameNoReplace(m_temp.c_str(), m_target.c_str());
    if (renamed != 0) {
        Error failed = errno == EEXIST ? systemError("File already exists: " + m_target.string(), errno)
                                       : systemError("Cannot write " + m_target.string(), errno);
        discard();
        return failed;
    }
    // Not discard: the temporary's name is free after the rename, and unlinking it could hit a
    // newer file.
    release();
    syncFolder(folderOf(m_target));
    return {};
}

void AtomicFileWriter::discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // After a failed close or rename m_fd is already -1 while the file remains, so m_temp is
    // tested on its own.
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        release();
    }
}

void AtomicFileWriter::release() {
    if (m_temp.empty())
        return;
    HeldTemporaries& held = heldTemporaries();
    const std::lock_guard lock(held.guard);
    held.names.erase(heldName(m_temp));
    m_temp.clear();
}

bool AtomicFileWriter::removeUnlessHeld(const std::filesystem::path& temporary) {
    HeldTemporaries& held = heldTemporaries();
    const std::lock_guard lock(held.guard);
    if (held.names.contains(heldName(temporary)))
        return false;
    return ::unlink(temporary.c_str()) == 0;
}

Result<> AtomicFileWriter::openToContinue(const std::filesystem::path& target) {
    discard();
    m_target = target;
    std::filesystem::path temp = temporaryNameFor(target);
    HeldTemporaries& held = heldTemporaries();
    const std::lock_guard lock(held.guard);
    // Without O_EXCL and O_TRUNC the earlier bytes survive, and O_APPEND puts each write after
    // them.
    m_fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (m_fd < 0)
        return systemError("Cannot write " + temp.string(), errno);
    struct stat info {};
    // With 500 bytes left over the count starts at 500, so bytesWritten covers the whole file.
    m_written = ::fstat(m_fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    held.names.insert(heldName(temp));
    m_temp = std::move(temp);
    return {};
}

Result<> AtomicFileWriter::restart() {
    if (m_fd < 0)
        return Error{"Cannot write " + m_target.string() + ": no file is open"};
    if (::ftruncate(m_fd, 0) != 0)
        return systemError("Cannot write " + m_temp.string(), errno);
    m_written = 0;
    return {};
}

void AtomicFileWriter::keep() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // Clears m_temp without unlinking, so the discard in the destructor finds nothing to delete.
    release();
}

// On an early return the local writer's destructor removes the temporary file.
Result<> writeFileAtomically(const std::filesystem::path& target, std::string_view content) {
    AtomicFileWriter writer;
    if (Result<> opened = writer.open(target); !opened)
        return opened;
    if (Result<> written = writer.write(content); !written)
        return written;
    return writer.commit();
}

void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace wf
