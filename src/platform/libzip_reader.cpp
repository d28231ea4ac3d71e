#include "platform/libzip_reader.h"

#include "platform/atomic_file.h"
#include "platform/background_commit.h"
#include "platform/thread_background_work.h"

#include <zip.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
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
    // Its extractions have gone first, and with them every job that could still read it.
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

// The thread that inflates entries for every archive. One thread, so that jobs run one after
// the other in the order they were handed over: an archive's libzip handle is only ever read by
// one thread at a time, and its entries are written in archive order.
ThreadBackgroundWork& inflateWork() {
    static ThreadBackgroundWork work(1, HandBack::program(), "wf-inflate");
    return work;
}

// One entry's data: inflated a piece at a time into an AtomicFileWriter, in a step or on the
// inflating thread. Holds what it reads and writes, so that a job dropped while queued touches
// nothing that has gone.
struct EntryData {
    zip_t* archive = nullptr;
    std::size_t index = 0;
    std::string name;
    std::uint64_t declaredSize = 0;
    std::filesystem::path target;
    zip_file_t* in = nullptr;
    std::unique_ptr<AtomicFileWriter> out = std::make_unique<AtomicFileWriter>();
    std::vector<char> buffer;

    EntryData() = default;
    EntryData(const EntryData&) = delete;
    EntryData& operator=(const EntryData&) = delete;
    ~EntryData() { closeInput(); }

    Result<> open() {
        in = zip_fopen_index(archive, index, 0);
        if (in == nullptr)
            return Error{"Cannot read " + name + ": " + zip_strerror(archive)};
        return out->open(target);
    }
    // Writes the next piece; true once every piece is written, false while more are left. A failure
    // discards what was written.
    Result<bool> writePiece() {
        if (in == nullptr) {
            if (Result<> opened = open(); !opened)
                return fail(opened.failure());
        }
        buffer.resize(ZipArchive::PIECE_BYTES);
        const zip_int64_t got = zip_fread(in, buffer.data(), buffer.size());
        if (got < 0)
            return fail(Error{"Damaged entry " + name + ": " + zip_file_strerror(in)});
        if (got == 0) {
            closeInput();
            return true;
        }
        // The declared size is what the free-space check counted on; data beyond it is a lie.
        if (out->bytesWritten() + static_cast<std::uint64_t>(got) > declaredSize) {
            return fail(Error{"Entry " + name + " holds more than the " + std::to_string(declaredSize) +
                                  " bytes it declares",
                              ErrorKind::Oversized});
        }
        if (Result<> written = out->write(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
            !written)
            return fail(written.failure());
        return false;
    }
    Error fail(Error error) {
        out->discard();
        closeInput();
        return error;
    }
    void closeInput() {
        if (in != nullptr) {
            zip_fclose(in);
            in = nullptr;
        }
        buffer = {};
    }
};

// An entry's data inflated on the inflating thread, the written file then handed to the disk
// thread from there, so that no frame inflates or writes a piece. The frame only asks whether the
// job has ended.
class InflateJob {
  public:
    explicit InflateJob(std::unique_ptr<EntryData> data) : m_data(std::move(data)) {}

    // On the inflating thread.
    void run() {
        {
            std::lock_guard lock(m_mutex);
            if (m_cancelled)
                return endLocked();
            m_running = true;
        }
        Result<> outcome;
        while (!m_cancelled.load(std::memory_order_relaxed)) {
            const Result<bool> piece = m_data->writePiece();
            if (!piece) {
                outcome = piece.failure();
                break;
            }
            if (*piece) {
                // Keep: an existing file is never replaced, even one that appeared while this entry
                // was written.
                m_commit = std::make_unique<BackgroundCommit>(std::move(m_data->out),
                                                              AtomicFileWriter::Existing::Keep);
                break;
            }
        }
        // A job cancelled midway drops its temporary file here.
        m_data.reset();
        std::lock_guard lock(m_mutex);
        m_outcome = std::move(outcome);
        endLocked();
    }
    bool ended() const {
        std::lock_guard lock(m_mutex);
        return m_ended;
    }
    // Only once ended: the failure, or the commit under way.
    const Result<>& outcome() const { return m_outcome; }
    std::unique_ptr<BackgroundCommit> takeCommit() { return std::move(m_commit); }

    // Waits up to `seconds` for the job to end; true once it has.
    bool waitEnded(double seconds) {
        std::unique_lock lock(m_mutex);
        return m_endedCondition.wait_for(lock, std::chrono::duration<double>(std::max(seconds, 0.0)),
                                         [this] { return m_ended; });
    }
    // The job stops at its next piece, or never starts, and leaves nothing behind: once this has
    // returned, its file will not appear.
    void cancel() {
        std::unique_lock lock(m_mutex);
        m_cancelled = true;
        m_endedCondition.wait(lock, [this] { return !m_running; });
        // A commit handed over just before is dropped here: BackgroundCommit waits or unqueues.
        m_commit.reset();
    }

  private:
    void endLocked() {
        m_running = false;
        m_ended = true;
        m_endedCondition.notify_all();
    }

    std::unique_ptr<EntryData> m_data;
    mutable std::mutex m_mutex;
    std::condition_variable m_endedCondition;
    std::atomic<bool> m_cancelled = false;
    bool m_running = false;
    bool m_ended = false;
    Result<> m_outcome;
    std::unique_ptr<BackgroundCommit> m_commit;
};

// Writes one file entry into an AtomicFileWriter, committed after the last piece: in the steps
// themselves, or inflated on the inflating thread and committed on the disk thread
// (BackgroundCommit) while the next entries are written.
class LibzipEntryExtraction final : public ZipEntryExtraction {
  public:
    enum class Commit { InStep, InBackground };

    LibzipEntryExtraction(LibzipArchive& archive, std::size_t index, const std::filesystem::path& folder,
                          Commit commit)
        : m_commitInBackground(commit == Commit::InBackground) {
        if (auto early = archive.prepare(index, folder)) {
            m_result = std::move(*early);
            m_finished = true;
            return;
        }
        const ZipEntry& entry = archive.m_entries[index];
        m_data = std::make_unique<EntryData>();
        m_data->archive = archive.m_archive;
        m_data->index = index;
        m_data->name = entry.name;
        m_data->declaredSize = entry.size;
        m_data->target = folder / entry.name;
        m_target = m_data->target;
    }
    ~LibzipEntryExtraction() override {
        if (m_job)
            m_job->cancel();
    }
    LibzipEntryExtraction(const LibzipEntryExtraction&) = delete;
    LibzipEntryExtraction& operator=(const LibzipEntryExtraction&) = delete;

    const Extracted& result() const override { return m_result; }
    bool syncing() const override { return m_job != nullptr || m_commit != nullptr; }
    void waitForSync(double seconds) override {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        if (m_job && !m_job->waitEnded(seconds))
            return;
        collectJob();
        if (m_commit) {
            m_commit->waitFinished(
                std::chrono::duration<double>(until - std::chrono::steady_clock::now()).count());
        }
    }

    bool step() override {
        if (m_finished)
            return true;
        if (m_job) {
            collectJob();
            if (m_finished || m_job)
                return m_finished;
        }
        if (m_commit)
            return collectCommit();
        if (m_commitInBackground) {
            m_job = std::make_shared<InflateJob>(std::move(m_data));
            inflateWork().run(
                m_lifetime, [job = m_job] { job->run(); }, nullptr);
            return false;
        }
        const Result<bool> piece = m_data->writePiece();
        if (!piece)
            return finish(piece.failure());
        if (!*piece)
            return false;
        return settle(m_data->out->commit(AtomicFileWriter::Existing::Keep));
    }

  private:
    // Takes the inflating thread's end of the job once it has ended: asked here, inside the frame's
    // batch, as the disk thread's commit is, not at the next frame start.
    void collectJob() {
        if (!m_job || !m_job->ended())
            return;
        const std::shared_ptr<InflateJob> job = std::move(m_job);
        if (!job->outcome()) {
            finish(job->outcome().failure());
            return;
        }
        m_commit = job->takeCommit();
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
    bool finish(Extracted result) {
        m_result = std::move(result);
        if (!m_result && m_data)
            m_data->out->discard();
        m_data.reset();
        m_finished = true;
        return true;
    }

    std::filesystem::path m_target;
    bool m_commitInBackground;
    // The data while the steps write it; handed to the job when inflated on the inflating thread.
    std::unique_ptr<EntryData> m_data;
    // Shared with the inflating thread's queue until it has run and its end been taken.
    std::shared_ptr<InflateJob> m_job;
    // The inflating job's own end is taken in step(); nothing comes back through the hand-back.
    Lifetime m_lifetime;
    // The commit under way on the disk thread, once every piece is written.
    std::unique_ptr<BackgroundCommit> m_commit;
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

bool LibzipReader::waitUntilInflated(double seconds) {
    return inflateWork().waitUntilIdle(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(seconds)));
}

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
