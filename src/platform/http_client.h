#pragma once

#include "engine/routine.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wf {

enum class HttpMethod { Get, Head, Post };

// How a finished request ended. An answer with status 400 or above is an HTTP error even when the
// transfer broke afterwards; a request that got no usable answer is a network error; a body that
// arrived but could not be stored in its file (a full disk above all) is a disk error, so nobody
// is told to check their connection when their device is full.
enum class HttpOutcome { Success, HttpError, NetworkError, DiskError };

std::string_view httpOutcomeName(HttpOutcome outcome);

// Whether `text` can stand in a header line: no CR, LF or NUL, which would end the line and start
// another of the text's own making.
bool fitsInHeaderLine(std::string_view text);

// The error of an answer larger than its request's `maxBodyBytes`: "Reply larger than the N bytes
// allowed".
std::string replyTooLarge(std::uint64_t maxBodyBytes);

using HttpHeader = std::pair<std::string, std::string>;
using HttpPairs = std::vector<std::pair<std::string, std::string>>;

// What to send. Headers are applied in order; a later pair whose name matches an earlier one
// (ignoring case, as HTTP does) replaces it. A request with a header that does not fit in its
// line (fitsInHeaderLine) is not sent: it ends as a network error. With `form` set the body is built from the
// fields as "application/x-www-form-urlencoded" and that content type goes in before `headers`, so a caller's
// own "Content-Type" pair replaces it.
struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    // http://, https:// or file://; an absolute local path is read as a file URL.
    std::string url;
    HttpPairs headers;
    std::string body;
    std::optional<HttpPairs> form;
    // Empty: the response body is kept in memory. Otherwise it is streamed to this file; missing
    // folders are created and an existing file is replaced once the transfer has succeeded. An
    // HTTP error's body never reaches the file, and a 304 answer leaves it as it is.
    std::string bodyFile;
    // With `bodyFile`: a download that can go on where an earlier one broke off. What arrived of
    // an answer that then broke, or was aborted, stays in the writer's temporary file
    // (AtomicFileWriter::temporaryNameFor) instead of being dropped; a 206 answer appends to what
    // that file holds and must end at the full length its "Content-Range" names; any other answer
    // starts the file over. The caller asks for the rest with "Range" / "If-Range" headers.
    bool resumable = false;
    // The most body bytes the answer may bring; absent: no bound. An answer that announces more
    // (its "Content-Length", a local file's size) is refused before its body, and one that sends
    // more is cut off at the bound, whether chunked or ended by closing; either ends as a network
    // error (replyTooLarge) and nothing of its body is kept. A status of 400 or
    // above stays an HTTP error, its body cut at the bound.
    std::optional<std::uint64_t> maxBodyBytes;
    // The most seconds the whole request may take, answer included; it then ends as a network
    // error. Absent: only the client's connect time-out and low-speed limit end it, which a server
    // sending a byte a second never reaches.
    std::optional<int> maxSeconds;

    static HttpRequest get(std::string url);
    static HttpRequest head(std::string url);
    static HttpRequest post(std::string url, std::string rawBody);
    static HttpRequest postForm(std::string url, HttpPairs fields);
};

// A request in flight, polled by the core (a routine can `co_await waitFor(handle)`). Only the
// HTTP client that made it changes it, from its poll() on the main thread, so reading it needs no
// locking.
class HttpRequestHandle : public Pending {
  public:
    explicit HttpRequestHandle(HttpRequest request) : m_request(std::move(request)) {}
    HttpRequestHandle(const HttpRequestHandle&) = delete;
    HttpRequestHandle& operator=(const HttpRequestHandle&) = delete;

    const HttpRequest& request() const { return m_request; }
    bool done() const override { return m_done; }
    // Download progress from 0 to 1; 1 once done. Stays 0 while the size is not announced.
    float progress() const { return m_progress; }
    // Meaningful once done().
    HttpOutcome outcome() const { return m_outcome; }
    // 0 when no HTTP answer arrived (network errors, file:// reads).
    long statusCode() const { return m_statusCode; }
    // Headers of the final answer (after redirects), in the order received.
    const std::vector<HttpHeader>& responseHeaders() const { return m_responseHeaders; }
    // The last header of that name, compared ignoring case.
    std::optional<std::string> responseHeader(std::string_view name) const;
    // The body when it was kept in memory; empty when it went to a file.
    const std::string& body() const { return m_body; }
    // The body handed over without a copy (an archive of a hundred megabytes is opened from it);
    // body() is empty afterwards.
    std::string takeBody() { return std::exchange(m_body, {}); }
    bool bodyInMemory() const { return m_request.bodyFile.empty(); }
    std::uint64_t bytesReceived() const { return m_bytesReceived; }
    // A short description of an HTTP or network error; empty on success.
    const std::string& error() const { return m_error; }

    // Used by HTTP client implementations (the real one and test stand-ins).
    void setProgress(float progress) { m_progress = progress; }
    void addResponseHeader(std::string name, std::string value);
    void clearResponseHeaders() { m_responseHeaders.clear(); }
    void appendBody(std::string_view bytes) { m_body.append(bytes); }
    void addBytesReceived(std::uint64_t count) { m_bytesReceived += count; }
    void finish(HttpOutcome outcome, long statusCode, std::string error);

  private:
    HttpRequest m_request;
    bool m_done = false;
    float m_progress = 0.0f;
    HttpOutcome m_outcome = HttpOutcome::Success;
    long m_statusCode = 0;
    std::vector<HttpHeader> m_responseHeaders;
    std::string m_body;
    std::uint64_t m_bytesReceived = 0;
    std::string m_error;
};

// The app's HTTP client. Sending never blocks; the work happens in poll(), which the main loop
// calls once per frame before it resumes the routines that wait on requests.
class HttpClient {
  public:
    virtual ~HttpClient() = default;
    virtual std::shared_ptr<HttpRequestHandle> send(HttpRequest request) = 0;
    virtual void poll() = 0;
    // Ends a request that is still running as a network error ("Request aborted").
    virtual void abort(HttpRequestHandle& handle) = 0;
    // Number of requests not yet done.
    virtual std::size_t activeCount() const = 0;
};

// UTF-8 percent-encoding of "application/x-www-form-urlencoded": letters, digits and "-._~" stay,
// a blank becomes "+", every other byte becomes %XX.
std::string formUrlEncode(std::string_view text);
std::string formUrlEncode(const HttpPairs& fields);

}  // namespace wf
