#include "platform/libzip_reader.h"

#include <zip.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace wf {

namespace {

std::string libzipError(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// Entry names that may not be written: rooted, or climbing out with "..", read the way this
// platform's paths are. On Linux and the phones "a:b.txt" and "..\\x" are plain names inside the
// folder; where drives and backslash separators exist, std::filesystem sees them as such.
bool nameLeavesFolder(const std::string& name) {
    const std::filesystem::path path(name);
    if (name.empty() || path.has_root_name() || path.has_root_directory()) {
        return true;
    }
    for (const std::filesystem::path& part : path) {
        if (part == "..") {
            return true;
        }
    }
    return false;
}

// True when any folder between `folder` and `target` already exists as a symbolic link, which
// would let a write land somewhere else.
bool passesThroughLink(const std::filesystem::path& folder, const std::filesystem::path& relative) {
    std::filesystem::path current = folder;
    for (const auto& part : relative) {
        current /= part;
        std::error_code ec;
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(current, ec))) {
            return true;
        }
        if (ec) {
            break;
        }
    }
    return false;
}

class LibzipArchive final : public ZipArchive {
  public:
    LibzipArchive(zip_t* archive, std::vector<std::uint8_t> bytes)
        : m_archive(archive), m_bytes(std::move(bytes)) {}
    ~LibzipArchive() override { zip_discard(m_archive); }
    LibzipArchive(const LibzipArchive&) = delete;
    LibzipArchive& operator=(const LibzipArchive&) = delete;

    std::string readDirectory();
    const std::vector<ZipEntry>& entries() const override { return m_entries; }
    ZipExtractResult extract(std::size_t index, const std::filesystem::path& folder) override;

  private:
    std::string writeFile(zip_uint64_t index, const std::filesystem::path& target);

    zip_t* m_archive;
    std::vector<std::uint8_t> m_bytes;  // backs an archive opened from memory
    std::vector<ZipEntry> m_entries;
    std::vector<bool> m_symlinks;
};

std::string LibzipArchive::readDirectory() {
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(m_archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS, &stat) != 0) {
            return "Damaged archive entry " + std::to_string(i) + ": " + zip_strerror(m_archive);
        }
        ZipEntry entry;
        entry.name = stat.name != nullptr ? stat.name : "";
        entry.isDirectory = !entry.name.empty() && entry.name.back() == '/';
        entry.size = (stat.valid & ZIP_STAT_SIZE) != 0 ? stat.size : 0;

        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        bool symlink = false;
        if (zip_file_get_external_attributes(m_archive, static_cast<zip_uint64_t>(i), 0, &system,
                                             &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX) {
            symlink = S_ISLNK((attributes >> 16) & 0xFFFF);
        }
        m_entries.push_back(std::move(entry));
        m_symlinks.push_back(symlink);
    }
    return {};
}

ZipExtractResult LibzipArchive::extract(std::size_t index, const std::filesystem::path& folder) {
    ZipExtractResult result;
    if (index >= m_entries.size()) {
        result.error = "No entry " + std::to_string(index) + " in the archive";
        return result;
    }
    const ZipEntry& entry = m_entries[index];
    result.target = folder / entry.name;
    if (nameLeavesFolder(entry.name)) {
        result.error = "Refused to write outside " + folder.string() + ": " + entry.name;
        return result;
    }
    if (m_symlinks[index]) {
        result.error = "Refused to write a symbolic link: " + entry.name;
        return result;
    }
    const std::filesystem::path relative = std::filesystem::path(entry.name).lexically_normal();
    if (passesThroughLink(folder, relative)) {
        result.error = "Refused to write through a symbolic link: " + entry.name;
        return result;
    }

    std::error_code ec;
    if (entry.isDirectory) {
        std::filesystem::create_directories(result.target, ec);
        if (ec || !std::filesystem::is_directory(result.target)) {
            result.error = "Cannot create folder " + result.target.string() + ": " +
                           (ec ? ec.message() : std::string("a file has that name"));
            return result;
        }
        result.ok = true;
        return result;
    }
    if (std::filesystem::exists(std::filesystem::symlink_status(result.target, ec))) {
        result.error = "File already exists: " + result.target.string();
        return result;
    }
    std::filesystem::create_directories(result.target.parent_path(), ec);
    if (ec) {
        result.error = "Cannot create folder " + result.target.parent_path().string() + ": " + ec.message();
        return result;
    }
    result.error = writeFile(index, result.target);
    result.ok = result.error.empty();
    return result;
}

std::string LibzipArchive::writeFile(zip_uint64_t index, const std::filesystem::path& target) {
    zip_file_t* in = zip_fopen_index(m_archive, index, 0);
    if (in == nullptr) {
        return "Cannot read " + m_entries[index].name + ": " + zip_strerror(m_archive);
    }
    // Written under a temporary name first, so a crash never leaves a truncated file under the
    // entry's own name.
    std::filesystem::path temp = target;
    temp += ".unzip-part";
    std::FILE* out = std::fopen(temp.c_str(), "wb");
    if (out == nullptr) {
        const std::string reason = std::strerror(errno);
        zip_fclose(in);
        return "Cannot write " + temp.string() + ": " + reason;
    }
    std::string error;
    char buffer[64 * 1024];
    for (;;) {
        const zip_int64_t got = zip_fread(in, buffer, sizeof buffer);
        if (got < 0) {
            error = "Damaged entry " + m_entries[index].name + ": " + zip_file_strerror(in);
            break;
        }
        if (got == 0) {
            break;
        }
        if (std::fwrite(buffer, 1, static_cast<std::size_t>(got), out) != static_cast<std::size_t>(got)) {
            error = "Cannot write " + temp.string() + ": " + std::strerror(errno);
            break;
        }
    }
    zip_fclose(in);
    if (std::fclose(out) != 0 && error.empty()) {
        error = "Cannot write " + temp.string() + ": " + std::strerror(errno);
    }
    std::error_code ec;
    if (error.empty()) {
        // Checked again: the target must still be free, an existing file is never replaced.
        if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) {
            error = "File already exists: " + target.string();
        } else {
            std::filesystem::rename(temp, target, ec);
            if (ec) {
                error = "Cannot write " + target.string() + ": " + ec.message();
            }
        }
    }
    if (!error.empty()) {
        std::filesystem::remove(temp, ec);
    }
    return error;
}

ZipOpenResult finishOpen(zip_t* archive, std::vector<std::uint8_t> bytes) {
    ZipOpenResult result;
    auto opened = std::make_unique<LibzipArchive>(archive, std::move(bytes));
    if (std::string error = opened->readDirectory(); !error.empty()) {
        result.error = std::move(error);
        return result;
    }
    result.archive = std::move(opened);
    return result;
}

}  // namespace

ZipOpenResult LibzipReader::openFile(const std::filesystem::path& file) {
    int code = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (archive == nullptr) {
        ZipOpenResult result;
        result.error = "Cannot open archive " + file.string() + ": " + libzipError(code);
        return result;
    }
    return finishOpen(archive, {});
}

ZipOpenResult LibzipReader::openBytes(std::vector<std::uint8_t> bytes) {
    ZipOpenResult result;
    zip_error_t error;
    zip_error_init(&error);
    // The archive reads the bytes in place; LibzipArchive keeps them alive beside it.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source == nullptr) {
        result.error = std::string("Cannot open archive: ") + zip_error_strerror(&error);
        zip_error_fini(&error);
        return result;
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (archive == nullptr) {
        result.error = std::string("Cannot open archive: ") + zip_error_strerror(&error);
        zip_source_free(source);
        zip_error_fini(&error);
        return result;
    }
    zip_error_fini(&error);
    return finishOpen(archive, std::move(bytes));
}

}  // namespace wf
