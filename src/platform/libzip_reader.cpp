#include "platform/libzip_reader.h"

#include "platform/atomic_file.h"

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
    LibzipArchive(zip_t* archive, std::vector<std::uint8_t> bytes, std::uint64_t byteSize)
        : m_archive(archive), m_bytes(std::move(bytes)), m_byteSize(byteSize) {}
    ~LibzipArchive() override { zip_discard(m_archive); }
    LibzipArchive(const LibzipArchive&) = delete;
    LibzipArchive& operator=(const LibzipArchive&) = delete;

    std::string readDirectory();
    const std::vector<ZipEntry>& entries() const override { return m_entries; }
    std::uint64_t byteSize() const override { return m_byteSize; }
    ZipExtractResult extract(std::size_t index, const std::filesystem::path& folder) override;

  private:
    void writeFile(zip_uint64_t index, ZipExtractResult& result);

    zip_t* m_archive;
    std::vector<std::uint8_t> m_bytes;  // backs an archive opened from memory
    std::uint64_t m_byteSize = 0;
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
    result.fault = ZipFault::Entry;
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
        result.fault = ZipFault::None;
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
    writeFile(index, result);
    return result;
}

void LibzipArchive::writeFile(zip_uint64_t index, ZipExtractResult& result) {
    const ZipEntry& entry = m_entries[index];
    zip_file_t* in = zip_fopen_index(m_archive, index, 0);
    if (in == nullptr) {
        result.error = "Cannot read " + entry.name + ": " + zip_strerror(m_archive);
        return;
    }
    AtomicFileWriter out;
    if (!out.open(result.target)) {
        zip_fclose(in);
        result.fault = out.diskFull() ? ZipFault::DiskFull : ZipFault::Entry;
        result.error = out.error();
        return;
    }
    char buffer[64 * 1024];
    for (;;) {
        const zip_int64_t got = zip_fread(in, buffer, sizeof buffer);
        if (got < 0) {
            result.error = "Damaged entry " + entry.name + ": " + zip_file_strerror(in);
            break;
        }
        if (got == 0) {
            break;
        }
        // The declared size is what the free-space check counted on; data beyond it is a lie.
        if (out.bytesWritten() + static_cast<std::uint64_t>(got) > entry.size) {
            result.fault = ZipFault::Oversized;
            result.error = "Entry " + entry.name + " holds more than the " + std::to_string(entry.size) +
                           " bytes it declares";
            break;
        }
        if (!out.write(std::string_view(buffer, static_cast<std::size_t>(got)))) {
            result.fault = out.diskFull() ? ZipFault::DiskFull : ZipFault::Entry;
            result.error = out.error();
            break;
        }
    }
    zip_fclose(in);
    if (!result.error.empty()) {
        out.discard();
        return;
    }
    // Keep: an existing file is never replaced, even one that appeared while this entry was written.
    if (!out.commit(AtomicFileWriter::Existing::Keep)) {
        result.fault = out.diskFull() ? ZipFault::DiskFull : ZipFault::Entry;
        result.error = out.error();
        return;
    }
    result.ok = true;
    result.fault = ZipFault::None;
}

ZipOpenResult finishOpen(zip_t* archive, std::vector<std::uint8_t> bytes, std::uint64_t byteSize) {
    ZipOpenResult result;
    auto opened = std::make_unique<LibzipArchive>(archive, std::move(bytes), byteSize);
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
    std::error_code ec;
    const std::uint64_t size = std::filesystem::file_size(file, ec);
    return finishOpen(archive, {}, ec ? 0 : size);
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
    const std::uint64_t size = bytes.size();
    return finishOpen(archive, std::move(bytes), size);
}

}  // namespace wf
