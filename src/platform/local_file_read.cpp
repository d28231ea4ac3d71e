/*
 * Serves a request for a local file through the same handle a network request would use. A URL is
 * first turned into a path; a LocalFileRead is then stepped, each step reading at most its byte
 * budget, until step() returns true. The bytes go either into the handle's body or, when the
 * request names a body file, into an AtomicFileWriter that is committed in the background after
 * the last read. Failures go through fail(), which closes the source, drops any commit or partial
 * output and finishes the handle.
 */
#include "platform/local_file_read.h"

#include "platform/ascii_case.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace wf {

namespace {

int hexValue(char c) {
    // Gives 0 to 15 for a hex digit of either case and -1 for other characters; percentDecoded
    // relies on the -1 to leave a malformed escape alone.
    if (c >= '0' && c <= '9')
        return c - '0';
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// "%XX" escapes decoded; a "%" not followed by two hex digits stays as it is, so a name that
// merely holds one is still found.
std::string percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The length test keeps both digits inside the text: in "100%" or "a%4" the "%" is copied
        // unchanged. "%2F" gives 2 * 16 + 15 = 47, a "/".
        const int high = text[i] == '%' && i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(text[i + 2]) : -1;
        if (low >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::optional<std::filesystem::path> localPathOf(const std::string& url) {
    if (!url.empty() && url.front() == '/')
        return std::filesystem::path(url);
    if (!startsWithNoCase(url, "file://"))
        return std::nullopt;
    std::string_view rest = std::string_view(url).substr(7);
    if (startsWithNoCase(rest, "localhost/"))
        rest.remove_prefix(9);
    return std::filesystem::path(percentDecoded(rest));
}

Result<> openBodyFile(AtomicFileWriter& writer, const std::filesystem::path& target, bool resumable) {
    std::error_code ec;
    // A bare file name has an empty parent, which create_directories must not be given.
    if (target.has_parent_path()) {
        std::filesystem::create_directories(target.parent_path(), ec);
        if (ec)
            return systemError("Cannot create folder " + target.parent_path().string(), ec.value());
    }
    return resumable ? writer.openToContinue(target) : writer.open(target);
}

LocalFileRead::LocalFileRead(std::shared_ptr<HttpRequestHandle> handle, std::filesystem::path path)
    : m_handle(std::move(handle)), m_path(std::move(path)) {}

LocalFileRead::~LocalFileRead() {
    if (m_file != nullptr) {
        std::fclose(m_file);
    }
}

void LocalFileRead::fail(std::string error, HttpOutcome outcome) {
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_commit.reset();  // drops a queued commit, waits for one under way: nothing lands after this
    if (m_sink)
        m_sink->discard();
    m_handle->finish(outcome, 0, std::move(error));
}

// Once the commit has landed its callback has already finished the handle, so a late abort must
// not finish it again.
void LocalFileRead::abort() {
    if (!m_landed)
        fail("Request aborted");
}

bool LocalFileRead::step(std::size_t budget) {
    // From here on the source is closed and m_sink has been moved away, so later steps must not
    // reach the read loop; they only report whether the commit has ended.
    if (m_commit)
        return m_landed;
    const HttpRequest& request = m_handle->request();
    if (!m_started) {
        m_started = true;
        std::error_code ec;
        // A missing path passes both checks below and is reported by fopen, whose errno supplies
        // the message.
        const std::filesystem::file_status status = std::filesystem::status(m_path, ec);
        if (std::filesystem::is_directory(status)) {
            fail("Cannot read file " + m_path.string() + ": is a folder");
            return true;
        }
        // Opening a pipe waits for a writer and a device may never end: either would hold the frame.
        if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
            fail("Cannot read file " + m_path.string() + ": is not a plain file");
            return true;
        }
        m_file = std::fopen(m_path.c_str(), "rb");
        if (m_file == nullptr) {
            fail("Cannot read file " + m_path.string() + ": " + std::strerror(errno));
            return true;
        }
        m_size = std::filesystem::file_size(m_path, ec);
        m_handle->addResponseHeader("Content-Length", std::to_string(m_size));
        // Tested before the body file is opened, so an oversized source creates no output. Head is
        // exempt because it reads no body.
        if (request.method != HttpMethod::Head && request.maxBodyBytes && m_size > *request.maxBodyBytes) {
            fail(replyTooLarge(*request.maxBodyBytes));
            return true;
        }
        if (request.method == HttpMethod::Head) {
            std::fclose(m_file);
            m_file = nullptr;
            m_handle->finish(HttpOutcome::Success, 0, {});
            return true;
        }
        if (!request.bodyFile.empty()) {
            // A local file is read whole every time: nothing of an earlier read is kept.
            Result<> opened = openBodyFile(*m_sink, request.bodyFile, request.resumable);
            if (opened && request.resumable)
                opened = m_sink->restart();
            if (!opened) {
                fail(opened.error(), HttpOutcome::DiskError);
                return true;
            }
        }
    }

    // The budget limits the whole step, the buffer a single read: a 3 MiB budget is spent in reads
    // of at most 1 MiB.
    std::vector<char> buffer(std::min<std::size_t>(budget, 1 << 20));
    std::size_t left = budget;
    while (left > 0) {
        const std::size_t got = std::fread(buffer.data(), 1, std::min(left, buffer.size()), m_file);
        // Zero means either end of file or a read error; the checks after the loop tell them
        // apart.
        if (got == 0) {
            break;
        }
        const std::string_view bytes(buffer.data(), got);
        // A file that grows while it is read is held to the bound all the same.
        if (request.maxBodyBytes && m_read + got > *request.maxBodyBytes) {
            (void)m_handle->takeBody();
            fail(replyTooLarge(*request.maxBodyBytes));
            return true;
        }
        if (request.bodyFile.empty()) {
            m_handle->appendBody(bytes);
        } else if (Result<> written = m_sink->write(bytes); !written) {
            fail(written.error(), HttpOutcome::DiskError);
            return true;
        }
        m_handle->addBytesReceived(got);
        m_read += got;
        left -= got;
    }
    if (std::ferror(m_file)) {
        fail("Cannot read file " + m_path.string() + ": " + std::strerror(errno));
        return true;
    }
    // End of file shows only when a read comes up short. A 4096-byte file with a 4096-byte budget
    // therefore returns false here and finishes on the next step, while an empty file ends on its
    // first.
    if (!std::feof(m_file)) {
        // Avoids dividing by zero; the cap covers a file that has grown past its measured size.
        if (m_size > 0) {
            m_handle->setProgress(std::min(1.0f, static_cast<float>(m_read) / static_cast<float>(m_size)));
        }
        return false;
    }
    std::fclose(m_file);
    m_file = nullptr;
    if (!request.bodyFile.empty()) {
        // A sync can take a tenth of a second; a frame never waits for it.
        m_commit = std::make_unique<BackgroundCommit>(std::move(m_sink), AtomicFileWriter::Existing::Replace);
        // The callback holds a raw this, so the object must stay in place while the commit is
        // pending. m_landed is set on failure too, so step() ends either way.
        m_commit->whenFinished([this](const Result<>& committed) {
            if (!committed)
                m_handle->finish(HttpOutcome::DiskError, 0, committed.error());
            else
                m_handle->finish(HttpOutcome::Success, 0, {});
            m_landed = true;
        });
        return false;
    }
    m_handle->finish(HttpOutcome::Success, 0, {});
    return true;
}

}  // namespace wf
