#pragma once

// The reference for unpacking: every entry of an archive read with libzip in a plain loop and
// written the way the app must write a file it trusts by name (a temporary file beside the
// target, fsync, rename, fsync of the folder), with no checks, no budget, no log. A reference that
// skipped the syncs would compare the disk's flushes against the page cache.
#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <string>
#include <vector>

namespace wf::bench {

inline void syncFolderOf(const std::filesystem::path& file) {
    const int fd = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// False when the archive cannot be read or a file cannot be written.
inline bool durableExtract(const std::filesystem::path& archiveFile, const std::filesystem::path& out) {
    int error = 0;
    zip_t* archive = zip_open(archiveFile.c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr)
        return false;
    bool ok = true;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    std::vector<char> buffer(64 * 1024);
    for (zip_int64_t i = 0; i < count && ok; ++i) {
        const std::string name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        const std::filesystem::path target = out / name;
        if (name.back() == '/') {
            std::filesystem::create_directories(target);
            continue;
        }
        std::filesystem::create_directories(target.parent_path());
        const std::filesystem::path temp =
            target.parent_path() / ("." + target.filename().string() + ".part");
        zip_file_t* in = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ok = in != nullptr && fd >= 0;
        for (zip_int64_t got; ok && (got = zip_fread(in, buffer.data(), buffer.size())) > 0;)
            ok = ::write(fd, buffer.data(), static_cast<std::size_t>(got)) == got;
        if (in != nullptr)
            zip_fclose(in);
        ok = ok && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
        syncFolderOf(target);
    }
    zip_discard(archive);
    return ok;
}

}  // namespace wf::bench
