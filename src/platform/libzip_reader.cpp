#include "platform/libzip_reader.h"

#include "platform/atomic_file.h"
#include "platform/background_commit.h"

#include <zip.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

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

using Extracted = Result<std::filesystem::path>;

class LibzipArchive final : public ZipArchive {
  public:
    LibzipArchive(zip_t* archive, std::unique_ptr<const std::string> bytes, std::uint64_t byteSize)
        : m_archive(archive), m_bytes(std::move(bytes)), m_byteSize(byteSize) {}
    ~LibzipArchive() override { zip_discard(m_archive); }
    LibzipArchive(const LibzipArchive&) = delete;
    LibzipArchive& operator=(const LibzipArchive&) = delete;

    Result<> readDirectory();
    const std::vector<ZipEntry>& entries() const override { return m_entries; }
    std::uint64_t byteSize() const override { return m_byteSize; }
    Extracted extract(std::size_t index, const std::filesystem::path& folder) override;
    std::unique_ptr<ZipEntryExtraction> beginExtract(std::size_t index,
                                                     const std::filesystem::path& folder) override;

  private:
    friend class LibzipEntryExtraction;
    // The checks and folders before any data: a result when the entry ends there (refused, a
    // folder entry, an existing file), nothing when its data is to be written.
    std::optional<Extracted> prepare(std::size_t index, const std::filesystem::path& folder);

    zip_t* m_archive;
    // Backs an archive opened from memory. Held by pointer: moving a short string moves its
    // characters, and the archive reads them where they were when it was opened.
    std::unique_ptr<const std::string> m_bytes;
    std::uint64_t m_byteSize = 0;
    std::vector<ZipEntry> m_entries;
    std::vector<bool> m_symlinks;
};

Result<> LibzipArchive::readDirectory() {
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(m_archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS, &stat) != 0) {
            return Error{"Damaged archive entry " + std::to_string(i) + ": " + zip_strerror(m_archive)};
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

// Writes one file entry a piece at a time into an AtomicFileWriter, committed after the last one:
// in that same step, or on the disk thread (BackgroundCommit) while the next entries are written.
class LibzipEntryExtraction final : public ZipEntryExtraction {
  public:
    enum class Commit { InStep, InBackground };

    LibzipEntryExtraction(LibzipArchive& archive, std::size_t index, const std::filesystem::path& folder,
                          Commit commit)
        : m_archive(archive), m_index(index), m_commitInBackground(commit == Commit::InBackground) {
        if (auto early = archive.prepare(index, folder)) {
            m_result = std::move(*early);
            m_finished = true;
            return;
        }
        m_target = folder / archive.m_entries[index].name;
    }
    ~LibzipEntryExtraction() override {
        if (m_in != nullptr)
            zip_fclose(m_in);
    }
    LibzipEntryExtraction(const LibzipEntryExtraction&) = delete;
    LibzipEntryExtraction& operator=(const LibzipEntryExtraction&) = delete;

    const Extracted& result() const override { return m_result; }
    bool syncing() const override { return m_commit != nullptr; }
    void waitForSync(double seconds) override {
        if (m_commit)
            m_commit->waitFinished(seconds);
    }

    bool step() override {
        if (m_finished)
            return true;
        if (m_commit)
            return collectCommit();
        const ZipEntry& entry = m_archive.m_entries[m_index];
        if (m_in == nullptr) {
            if (Result<> opened = open(entry); !opened)
                return finish(opened.failure());
        }
        m_buffer.resize(ZipArchive::PIECE_BYTES);
        const zip_int64_t got = zip_fread(m_in, m_buffer.data(), m_buffer.size());
        if (got < 0)
            return finish(Error{"Damaged entry " + entry.name + ": " + zip_file_strerror(m_in)});
        if (got == 0) {
            // Keep: an existing file is never replaced, even one that appeared while this entry
            // was written.
            if (m_commitInBackground) {
                closeInput();
                m_commit =
                    std::make_unique<BackgroundCommit>(std::move(m_out), AtomicFileWriter::Existing::Keep);
                return false;
            }
            return settle(m_out->commit(AtomicFileWriter::Existing::Keep));
        }
        // The declared size is what the free-space check counted on; data beyond it is a lie.
        if (m_out->bytesWritten() + static_cast<std::uint64_t>(got) > entry.size) {
            return finish(Error{"Entry " + entry.name + " holds more than the " + std::to_string(entry.size) +
                                    " bytes it declares",
                                ErrorKind::Oversized});
        }
        if (Result<> written = m_out->write(std::string_view(m_buffer.data(), static_cast<std::size_t>(got)));
            !written)
            return finish(written.failure());
        return false;
    }

  private:
    Result<> open(const ZipEntry& entry) {
        m_in = zip_fopen_index(m_archive.m_archive, m_index, 0);
        if (m_in == nullptr)
            return Error{"Cannot read " + entry.name + ": " + zip_strerror(m_archive.m_archive)};
        return m_out->open(m_target);
    }
    bool collectCommit() {
        if (!m_commit->finished())
            return false;
        const Result<> committed = m_commit->outcome();
        m_commit.reset();
        return settle(committed);
    }
    bool settle(const Result<>& committed) {
        if (!committed)
            return finish(committed.failure());
        return finish(m_target);
    }
    void closeInput() {
        if (m_in != nullptr) {
            zip_fclose(m_in);
            m_in = nullptr;
        }
        m_buffer = {};
    }
    bool finish(Extracted result) {
        m_result = std::move(result);
        if (!m_result && m_out)
            m_out->discard();
        closeInput();
        m_finished = true;
        return true;
    }

    LibzipArchive& m_archive;
    std::size_t m_index;
    std::filesystem::path m_target;
    bool m_commitInBackground;
    zip_file_t* m_in = nullptr;
    std::unique_ptr<AtomicFileWriter> m_out = std::make_unique<AtomicFileWriter>();
    // The commit under way on the disk thread, once every piece is written.
    std::unique_ptr<BackgroundCommit> m_commit;
    std::vector<char> m_buffer;
    Extracted m_result = Error{"Not extracted yet"};
    bool m_finished = false;
};

std::optional<Extracted> LibzipArchive::prepare(std::size_t index, const std::filesystem::path& folder) {
    if (index >= m_entries.size())
        return Error{"No entry " + std::to_string(index) + " in the archive"};
    const ZipEntry& entry = m_entries[index];
    const std::filesystem::path target = folder / entry.name;
    if (nameLeavesFolder(entry.name))
        return Error{"Refused to write outside " + folder.string() + ": " + entry.name};
    if (m_symlinks[index])
        return Error{"Refused to write a symbolic link: " + entry.name};
    const std::filesystem::path relative = std::filesystem::path(entry.name).lexically_normal();
    if (passesThroughLink(folder, relative))
        return Error{"Refused to write through a symbolic link: " + entry.name};

    std::error_code ec;
    if (entry.isDirectory) {
        std::filesystem::create_directories(target, ec);
        if (ec || !std::filesystem::is_directory(target)) {
            return Error{"Cannot create folder " + target.string() + ": " +
                         (ec ? ec.message() : std::string("a file has that name"))};
        }
        return target;
    }
    if (std::filesystem::exists(std::filesystem::symlink_status(target, ec)))
        return Error{"File already exists: " + target.string()};
    std::filesystem::create_directories(target.parent_path(), ec);
    if (ec)
        return Error{"Cannot create folder " + target.parent_path().string() + ": " + ec.message()};
    return std::nullopt;
}

std::unique_ptr<ZipEntryExtraction> LibzipArchive::beginExtract(std::size_t index,
                                                                const std::filesystem::path& folder) {
    return std::make_unique<LibzipEntryExtraction>(*this, index, folder,
                                                   LibzipEntryExtraction::Commit::InBackground);
}

Extracted LibzipArchive::extract(std::size_t index, const std::filesystem::path& folder) {
    LibzipEntryExtraction extraction(*this, index, folder, LibzipEntryExtraction::Commit::InStep);
    while (!extraction.step()) {
    }
    return extraction.result();
}

Result<std::unique_ptr<ZipArchive>> finishOpen(zip_t* archive, std::unique_ptr<const std::string> bytes,
                                               std::uint64_t byteSize) {
    auto opened = std::make_unique<LibzipArchive>(archive, std::move(bytes), byteSize);
    if (Result<> read = opened->readDirectory(); !read)
        return read.failure();
    return std::unique_ptr<ZipArchive>(std::move(opened));
}

}  // namespace

Result<std::unique_ptr<ZipArchive>> LibzipReader::openFile(const std::filesystem::path& file) {
    int code = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (archive == nullptr)
        return Error{"Cannot open archive " + file.string() + ": " + libzipError(code)};
    std::error_code ec;
    const std::uint64_t size = std::filesystem::file_size(file, ec);
    return finishOpen(archive, nullptr, ec ? 0 : size);
}

Result<std::unique_ptr<ZipArchive>> LibzipReader::openBytes(std::string bytes) {
    zip_error_t error;
    zip_error_init(&error);
    // The archive reads the bytes in place; LibzipArchive keeps them alive beside it.
    auto held = std::make_unique<const std::string>(std::move(bytes));
    zip_source_t* source = zip_source_buffer_create(held->data(), held->size(), 0, &error);
    if (source == nullptr) {
        Error failed{std::string("Cannot open archive: ") + zip_error_strerror(&error)};
        zip_error_fini(&error);
        return failed;
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (archive == nullptr) {
        Error failed{std::string("Cannot open archive: ") + zip_error_strerror(&error)};
        zip_source_free(source);
        zip_error_fini(&error);
        return failed;
    }
    zip_error_fini(&error);
    const std::uint64_t size = held->size();
    return finishOpen(archive, std::move(held), size);
}

}  // namespace wf
