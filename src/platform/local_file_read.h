#pragma once

#include "platform/atomic_file.h"
#include "platform/background_commit.h"
#include "platform/http_client.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace wf {

// The local file behind a file:// URL (escapes decoded) or a plain absolute path; empty for
// network URLs.
std::optional<std::filesystem::path> localPathOf(const std::string& url);

// Opens the writer a response body streams into, creating the missing folders first. A resumable
// body opens on what an earlier transfer left in the temporary file.
Result<> openBodyFile(AtomicFileWriter& writer, const std::filesystem::path& target, bool resumable);

// Reads a local file (a file:// URL or a plain path) for the HTTP client, a slice per poll so a
// large file never stalls a frame. curl's own file:// support reads the whole file in one call.
class LocalFileRead {
  public:
    LocalFileRead(std::shared_ptr<HttpRequestHandle> handle, std::filesystem::path path);
    ~LocalFileRead();
    LocalFileRead(const LocalFileRead&) = delete;
    LocalFileRead& operator=(const LocalFileRead&) = delete;

    // Reads up to `budget` bytes; returns true once the handle is finished. A body file is synced
    // and renamed into place on the disk thread, and the request finishes when the hand-back
    // brings that end, at the start of a frame.
    bool step(std::size_t budget);
    void abort();
    const std::shared_ptr<HttpRequestHandle>& handle() const { return m_handle; }

  private:
    void fail(std::string error, HttpOutcome outcome = HttpOutcome::NetworkError);

    std::shared_ptr<HttpRequestHandle> m_handle;
    std::filesystem::path m_path;
    std::FILE* m_file = nullptr;
    std::uint64_t m_size = 0;
    std::uint64_t m_read = 0;
    bool m_started = false;
    std::unique_ptr<AtomicFileWriter> m_sink = std::make_unique<AtomicFileWriter>();
    std::unique_ptr<BackgroundCommit> m_commit;
    bool m_landed = false;
};

}  // namespace wf
