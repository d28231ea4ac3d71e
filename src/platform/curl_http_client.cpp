#include "platform/curl_http_client.h"

#include "platform/ascii_case.h"
#include "platform/atomic_file.h"
#include "platform/background_commit.h"
#include "platform/local_file_read.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <limits>
#include <optional>
#include <vector>

namespace wf {

namespace {

std::string_view trim(std::string_view text) {
    const auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Later pairs replace earlier ones of the same name (ignoring case) in the earlier one's place.
std::vector<HttpHeader> mergedHeaders(const HttpRequest& request) {
    std::vector<HttpHeader> merged;
    const auto put = [&merged](const std::string& name, const std::string& value) {
        auto it = std::ranges::find_if(merged, [&name](const HttpHeader& h) {
            return h.first.size() == name.size() && startsWithNoCase(h.first, name);
        });
        if (it != merged.end()) {
            it->second = value;
        } else {
            merged.emplace_back(name, value);
        }
    };
    if (request.form) {
        put("Content-Type", "application/x-www-form-urlencoded");
    }
    for (const auto& [name, value] : request.headers) {
        put(name, value);
    }
    return merged;
}

// A "Content-Range: bytes FIRST-LAST/LENGTH" answer: where its body starts in the file and the
// file's full length.
struct ContentRange {
    std::uint64_t first = 0;
    std::uint64_t length = 0;
};

std::optional<ContentRange> contentRangeOf(const std::optional<std::string>& header) {
    if (!header || !header->starts_with("bytes "))
        return std::nullopt;
    const char* const end = header->data() + header->size();
    const auto number = [end](const char*& at, std::uint64_t& value) {
        auto [stop, ec] = std::from_chars(at, end, value);
        const bool read = ec == std::errc() && stop != at;
        at = stop;
        return read;
    };
    ContentRange range;
    std::uint64_t last = 0;
    const char* at = header->data() + 6;
    if (!number(at, range.first) || at == end || *at++ != '-' || !number(at, last) || at == end ||
        *at++ != '/' || !number(at, range.length) || at != end || last < range.first || last >= range.length)
        return std::nullopt;
    return range;
}

bool hasHeader(const std::vector<HttpHeader>& headers, std::string_view name) {
    return std::ranges::any_of(headers, [name](const HttpHeader& h) {
        return h.first.size() == name.size() && startsWithNoCase(h.first, name);
    });
}

}  // namespace

struct CurlTransfer {
    std::shared_ptr<HttpRequestHandle> handle;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::string postBody;
    // Moves to the disk thread once the body is complete.
    std::unique_ptr<AtomicFileWriter> sink = std::make_unique<AtomicFileWriter>();
    bool toFile = false;
    // A resumable body decides at its first byte, or at the end when none came, what the answer
    // does to the bytes held: a 206 appends to them, an error answer leaves them alone, anything
    // else starts over.
    bool sinkDecided = false;
    bool appending = false;
    bool skipBody = false;
    std::uint64_t resumedFrom = 0;
    std::optional<std::uint64_t> fullLength;
    // A 206 whose range does not start where the kept bytes end (or names none) would glue the
    // wrong part onto them: it is refused, and the kept bytes go.
    std::optional<std::string> misplacedRange;
    // The sink's last write; a failed one stops the transfer.
    Result<> sinkWrite;
    // The body went past the request's maxBodyBytes and was cut off there.
    bool tooLarge = false;
    // The body bytes taken in the current poll, against the client's `bodyBytesPerPoll`; once
    // they reach it the transfer pauses until the next poll, and curl holds what it had read.
    std::size_t budget = 0;
    std::size_t takenThisPoll = 0;
    bool pausedForBudget = false;
    std::string statusLine;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~CurlTransfer() {
        if (easy != nullptr) {
            curl_easy_cleanup(easy);
        }
        curl_slist_free_all(headerList);
    }

    long responseCode() const {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }

    void decideSink() {
        if (sinkDecided || !toFile || !handle->request().resumable)
            return;
        sinkDecided = true;
        const long status = responseCode();
        if (status == 206) {
            appending = true;
            resumedFrom = sink->bytesWritten();
            const std::optional<std::string> header = handle->responseHeader("Content-Range");
            const std::optional<ContentRange> range = contentRangeOf(header);
            if (range && range->first == resumedFrom) {
                fullLength = range->length;
            } else {
                misplacedRange = "Resumed download's range \"" + header.value_or("") +
                                 "\" does not start at byte " + std::to_string(resumedFrom);
                skipBody = true;
            }
        } else if (status >= 400 || status == 304) {
            skipBody = true;
        } else {
            sinkWrite = sink->restart();
        }
    }

    // Ends the body file of a transfer that brings no new file: a resumable one keeps what it
    // holds for the next attempt when that is still worth having.
    void leaveSink(bool worthKeeping) {
        if (worthKeeping && handle->request().resumable)
            sink->keep();
        else
            sink->discard();
    }

    static size_t onBody(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<CurlTransfer*>(user);
        const std::string_view bytes(data, size * count);
        if (self->takenThisPoll > 0 && self->takenThisPoll >= self->budget) {
            self->pausedForBudget = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        self->decideSink();
        if (!self->sinkWrite || self->misplacedRange) {
            return 0;
        }
        // Chunked or ended by closing, an answer announces no length that curl could refuse.
        if (const auto& bound = self->handle->request().maxBodyBytes;
            bound && self->handle->bytesReceived() + bytes.size() > *bound) {
            self->tooLarge = true;
            return 0;
        }
        if (self->skipBody) {
            // An error page is no part of the file being resumed.
        } else if (self->toFile) {
            self->sinkWrite = self->sink->write(bytes);
            if (!self->sinkWrite) {
                return 0;  // makes curl stop with a write error
            }
        } else {
            self->handle->appendBody(bytes);
        }
        self->handle->addBytesReceived(bytes.size());
        self->takenThisPoll += bytes.size();
        return bytes.size();
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<CurlTransfer*>(user);
        const std::string_view line(data, size * count);
        if (startsWithNoCase(line, "HTTP/")) {
            // A new answer (after a redirect or an interim 100): only the final one's headers count.
            self->statusLine = std::string(trim(line));
            self->handle->clearResponseHeaders();
        } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
            self->handle->addResponseHeader(std::string(trim(line.substr(0, colon))),
                                            std::string(trim(line.substr(colon + 1))));
        }
        return line.size();
    }
};

struct CurlHttpClient::Impl {
    CurlHttpClientOptions options;
    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<CurlTransfer>> transfers;
    std::vector<std::unique_ptr<LocalFileRead>> fileReads;
    // Requests that could not even start; they report on the next poll like any other.
    std::vector<std::pair<std::shared_ptr<HttpRequestHandle>, std::string>> failedToStart;
    // Requests whose body file could not even be created.
    std::vector<std::pair<std::shared_ptr<HttpRequestHandle>, std::string>> diskFailures;
    // Downloads whose body is complete and whose file is being synced and renamed into place on
    // the disk thread, so that no frame waits for the disk; each is done when the hand-back brings
    // its commit's end, at the start of a frame.
    struct PendingCommit {
        std::shared_ptr<HttpRequestHandle> handle;
        long status = 0;
        std::unique_ptr<BackgroundCommit> commit;
    };
    std::vector<PendingCommit> commits;

    void commitBody(CurlTransfer& transfer, long status);
    // Gives up a commit that has not been handed back: the request ends as aborted.
    static void abandonCommit(PendingCommit& pending);

    void startNetwork(const std::shared_ptr<HttpRequestHandle>& handle);
    void finish(CurlTransfer& transfer, CURLcode result);
    void updateProgress(CurlTransfer& transfer);
};

CurlHttpClient::CurlHttpClient(CurlHttpClientOptions options) : m_impl(std::make_unique<Impl>()) {
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
    m_impl->options = std::move(options);
    m_impl->multi = curl_multi_init();
}

CurlHttpClient::~CurlHttpClient() {
    // Whoever still waits on a request must not wait forever.
    for (auto& transfer : m_impl->transfers) {
        curl_multi_remove_handle(m_impl->multi, transfer->easy);
        transfer->leaveSink(true);
        transfer->handle->finish(HttpOutcome::NetworkError, 0, "Request aborted");
    }
    m_impl->transfers.clear();
    for (auto& pending : m_impl->commits) {
        Impl::abandonCommit(pending);
    }
    for (auto& read : m_impl->fileReads) {
        read->abort();
    }
    for (auto& [handle, error] : m_impl->failedToStart) {
        handle->finish(HttpOutcome::NetworkError, 0, error);
    }
    for (auto& [handle, error] : m_impl->diskFailures) {
        handle->finish(HttpOutcome::DiskError, 0, error);
    }
    curl_multi_cleanup(m_impl->multi);
}

std::shared_ptr<HttpRequestHandle> CurlHttpClient::send(HttpRequest request) {
    auto handle = std::make_shared<HttpRequestHandle>(std::move(request));
    start(handle);
    return handle;
}

void CurlHttpClient::start(const std::shared_ptr<HttpRequestHandle>& handle) {
    if (auto path = localPathOf(handle->request().url)) {
        m_impl->fileReads.push_back(std::make_unique<LocalFileRead>(handle, *path));
    } else {
        m_impl->startNetwork(handle);
    }
}

void CurlHttpClient::Impl::startNetwork(const std::shared_ptr<HttpRequestHandle>& handle) {
    const HttpRequest& request = handle->request();
    // curl would send a line break inside a value as it stands, and what follows it as headers of
    // its own. The value is not told: it may be a credential.
    if (std::ranges::any_of(request.headers, [](const HttpHeader& h) {
            return !fitsInHeaderLine(h.first) || !fitsInHeaderLine(h.second);
        })) {
        failedToStart.emplace_back(handle, "A request header holds a line break; the request is not sent");
        return;
    }
    auto transfer = std::make_unique<CurlTransfer>();
    transfer->handle = handle;
    transfer->budget = options.bodyBytesPerPoll;
    transfer->easy = curl_easy_init();
    if (transfer->easy == nullptr) {
        failedToStart.emplace_back(handle, "Cannot start a request");
        return;
    }
    if (!request.bodyFile.empty()) {
        transfer->toFile = true;
        if (Result<> opened = openBodyFile(*transfer->sink, request.bodyFile, request.resumable); !opened) {
            diskFailures.emplace_back(handle, opened.error());
            return;
        }
    }

    CURL* easy = transfer->easy;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A request sent over TLS follows no redirect off it: the answer would come from a peer whose
    // certificate nobody checked, over a connection anyone on the way can change.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR,
                     startsWithNoCase(request.url, "https://") ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 20L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, RECEIVE_BUFFER_BYTES);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlTransfer::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CurlTransfer::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    // No request may wait forever: a server that accepts and then says nothing, or a transfer that
    // stalls half-way, ends as a network error like any other failure to get an answer.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.connectTimeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(options.lowSpeedLimitBytesPerSecond));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.lowSpeedTimeSeconds));
    if (request.maxSeconds) {
        curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(std::max(*request.maxSeconds, 1)));
    }
    if (!options.caFile.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, options.caFile.c_str());
    }
    if (!options.proxy.empty()) {
        curl_easy_setopt(easy, CURLOPT_PROXY, options.proxy.c_str());
    }

    std::vector<HttpHeader> headers = mergedHeaders(request);
    switch (request.method) {
        case HttpMethod::Get:
            // Refused on its "Content-Length", before a byte of the body arrives.
            if (request.maxBodyBytes) {
                curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                                 static_cast<curl_off_t>(std::min<std::uint64_t>(
                                     *request.maxBodyBytes, std::numeric_limits<curl_off_t>::max())));
            }
            break;
        case HttpMethod::Head:
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
            break;
        case HttpMethod::Post:
            transfer->postBody = request.form ? formUrlEncode(*request.form) : request.body;
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(transfer->postBody.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->postBody.data());
            // curl would add a form content type of its own; a raw body goes without one unless
            // the caller names it. "Expect: 100-continue" would only add a round trip.
            if (!hasHeader(headers, "Content-Type")) {
                transfer->headerList = curl_slist_append(transfer->headerList, "Content-Type:");
            }
            if (!hasHeader(headers, "Expect")) {
                transfer->headerList = curl_slist_append(transfer->headerList, "Expect:");
            }
            break;
    }
    for (const auto& [name, value] : headers) {
        // "Name;" is curl's way of sending a header with an empty value.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        transfer->headerList = curl_slist_append(transfer->headerList, line.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headerList);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());

    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        transfer->sink->discard();
        failedToStart.emplace_back(handle, "Cannot start a request");
        return;
    }
    transfers.push_back(std::move(transfer));
}

void CurlHttpClient::Impl::updateProgress(CurlTransfer& transfer) {
    curl_off_t total = -1;
    curl_off_t received = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    curl_easy_getinfo(transfer.easy, CURLINFO_SIZE_DOWNLOAD_T, &received);
    if (transfer.appending && transfer.fullLength && *transfer.fullLength > 0) {
        // What was kept counts: progress goes on from where the broken download stopped.
        transfer.handle->setProgress(
            std::min(1.0f, static_cast<float>(transfer.resumedFrom + static_cast<std::uint64_t>(received)) /
                               static_cast<float>(*transfer.fullLength)));
    } else if (total > 0) {
        transfer.handle->setProgress(
            std::min(1.0f, static_cast<float>(received) / static_cast<float>(total)));
    }
}

void CurlHttpClient::Impl::finish(CurlTransfer& transfer, CURLcode result) {
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    if (result == CURLE_FILESIZE_EXCEEDED)
        transfer.tooLarge = true;

    HttpOutcome outcome = HttpOutcome::Success;
    std::string error;
    if (status >= 400) {
        outcome = HttpOutcome::HttpError;
        error = transfer.statusLine.empty() ? "HTTP " + std::to_string(status) : transfer.statusLine;
    } else if (!transfer.sinkWrite) {
        outcome = HttpOutcome::DiskError;
        error = transfer.sinkWrite.error();
    } else if (transfer.misplacedRange) {
        outcome = HttpOutcome::NetworkError;
        error = *transfer.misplacedRange;
    } else if (transfer.tooLarge) {
        outcome = HttpOutcome::NetworkError;
        error = replyTooLarge(*transfer.handle->request().maxBodyBytes);
        (void)transfer.handle->takeBody();
    } else if (result != CURLE_OK) {
        outcome = HttpOutcome::NetworkError;
        error =
            transfer.errorBuffer[0] != '\0' ? std::string(transfer.errorBuffer) : curl_easy_strerror(result);
    }

    if (transfer.toFile && outcome == HttpOutcome::Success) {
        transfer.decideSink();
        if (transfer.misplacedRange) {
            // An empty 206 still names its range.
            transfer.sink->discard();
            transfer.handle->finish(HttpOutcome::NetworkError, status, *transfer.misplacedRange);
            return;
        }
        if (!transfer.sinkWrite) {
            outcome = HttpOutcome::DiskError;
            error = transfer.sinkWrite.error();
        } else if (transfer.appending && transfer.fullLength &&
                   transfer.sink->bytesWritten() != *transfer.fullLength) {
            // The rest was appended to what was kept; together they must make the whole file.
            outcome = HttpOutcome::NetworkError;
            error = "Resumed download holds " + std::to_string(transfer.sink->bytesWritten()) + " of " +
                    std::to_string(*transfer.fullLength) + " bytes";
            transfer.sink->discard();
            transfer.handle->finish(outcome, status, std::move(error));
            return;
        }
    }
    if (transfer.toFile) {
        // A 304 has no body: the file already held stays as it is.
        if (outcome == HttpOutcome::Success && status == 304) {
            transfer.leaveSink(true);
        } else if (outcome == HttpOutcome::Success) {
            // An error page is no archive: it never lands under the name the caller will open.
            commitBody(transfer, status);
            return;
        } else {
            // A 416 says the range asked for lies beyond the file: what is held is no start of it;
            // nor is the start of an answer too large to take.
            transfer.leaveSink(outcome != HttpOutcome::DiskError && status != 416 && !transfer.tooLarge &&
                               !transfer.misplacedRange);
        }
    }
    transfer.handle->finish(outcome, status, std::move(error));
}

void CurlHttpClient::Impl::commitBody(CurlTransfer& transfer, long status) {
    auto commit =
        std::make_unique<BackgroundCommit>(std::move(transfer.sink), AtomicFileWriter::Existing::Replace);
    HttpRequestHandle* handle = transfer.handle.get();
    // The commit belongs to its entry here, so its end never comes once the entry has gone.
    commit->whenFinished([this, handle](const Result<>& committed) {
        const auto pending = std::ranges::find_if(
            commits, [handle](const PendingCommit& p) { return p.handle.get() == handle; });
        const std::shared_ptr<HttpRequestHandle> ended = pending->handle;
        const long answered = pending->status;
        commits.erase(pending);
        if (!committed)
            ended->finish(HttpOutcome::DiskError, answered, committed.error());
        else
            ended->finish(HttpOutcome::Success, answered, {});
    });
    commits.push_back({transfer.handle, status, std::move(commit)});
}

void CurlHttpClient::Impl::abandonCommit(PendingCommit& pending) {
    pending.commit.reset();  // drops a queued commit, waits for one under way
    pending.handle->finish(HttpOutcome::NetworkError, 0, "Request aborted");
}

void CurlHttpClient::poll() {
    Impl& impl = *m_impl;
    for (auto& [handle, error] : impl.failedToStart) {
        handle->finish(HttpOutcome::NetworkError, 0, std::move(error));
    }
    impl.failedToStart.clear();
    for (auto& [handle, error] : impl.diskFailures) {
        handle->finish(HttpOutcome::DiskError, 0, std::move(error));
    }
    impl.diskFailures.clear();
    std::erase_if(impl.fileReads, [&impl](const std::unique_ptr<LocalFileRead>& read) {
        return read->step(impl.options.bodyBytesPerPoll);
    });

    if (impl.transfers.empty()) {
        return;
    }
    for (auto& transfer : impl.transfers) {
        transfer->takenThisPoll = 0;
        if (transfer->pausedForBudget) {
            // curl hands over what it held back from inside this call, within the new budget.
            transfer->pausedForBudget = false;
            curl_easy_pause(transfer->easy, CURLPAUSE_CONT);
        }
    }
    int running = 0;
    curl_multi_perform(impl.multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(impl.multi, &queued)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        CurlTransfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
        const CURLcode result = message->data.result;
        curl_multi_remove_handle(impl.multi, message->easy_handle);
        impl.finish(*transfer, result);
        std::erase_if(impl.transfers, [transfer](const auto& t) { return t.get() == transfer; });
    }
    for (auto& transfer : impl.transfers) {
        impl.updateProgress(*transfer);
    }
}

void CurlHttpClient::abort(HttpRequestHandle& handle) {
    Impl& impl = *m_impl;
    auto transfer =
        std::ranges::find_if(impl.transfers, [&handle](const auto& t) { return t->handle.get() == &handle; });
    if (transfer != impl.transfers.end()) {
        curl_multi_remove_handle(impl.multi, (*transfer)->easy);
        (*transfer)->leaveSink(true);
        handle.finish(HttpOutcome::NetworkError, 0, "Request aborted");
        impl.transfers.erase(transfer);
        return;
    }
    auto pending =
        std::ranges::find_if(impl.commits, [&handle](const auto& p) { return p.handle.get() == &handle; });
    if (pending != impl.commits.end()) {
        Impl::abandonCommit(*pending);
        impl.commits.erase(pending);
        return;
    }
    auto read = std::ranges::find_if(impl.fileReads,
                                     [&handle](const auto& r) { return r->handle().get() == &handle; });
    if (read != impl.fileReads.end()) {
        (*read)->abort();
        impl.fileReads.erase(read);
    }
}

std::size_t CurlHttpClient::activeCount() const {
    return m_impl->transfers.size() + m_impl->commits.size() + m_impl->fileReads.size() +
           m_impl->failedToStart.size() + m_impl->diskFailures.size();
}

void CurlHttpClient::waitForActivity(std::chrono::milliseconds timeout) {
    // A transfer paused for its budget has data waiting, but curl no longer watches its socket.
    const bool bodyWaiting =
        std::ranges::any_of(m_impl->transfers, [](const auto& t) { return t->pausedForBudget; });
    if (bodyWaiting || !m_impl->fileReads.empty() || !m_impl->failedToStart.empty() ||
        !m_impl->diskFailures.empty()) {
        return;
    }
    if (m_impl->transfers.empty() && !m_impl->commits.empty()) {
        // The disk thread commits in order, so the first is the next to finish.
        m_impl->commits.front().commit->waitFinished(std::chrono::duration<double>(timeout).count());
        return;
    }
    curl_multi_poll(m_impl->multi, nullptr, 0, static_cast<int>(timeout.count()), nullptr);
}

}  // namespace wf
