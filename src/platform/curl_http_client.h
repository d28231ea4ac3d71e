#pragma once

#include "platform/loadable_http_client.h"

#include <chrono>
#include <memory>
#include <string>

namespace wf {

struct CurlHttpClientOptions {
    // A PEM file of trusted CA certificates used instead of the system's, for tests and private
    // deployments. Empty: the platform's normal certificate validation.
    std::string caFile;
    // The proxy for http:// and https:// requests ("http://cache.school:3128"); empty: the
    // standard variables (http_proxy, https_proxy, no_proxy) decide, as libcurl reads them.
    // no_proxy applies to this one too. May hold credentials, so it is never logged.
    std::string proxy;
    // Bytes of a response body taken in one poll, from the network or from a local file, so a
    // large body is spread over frames instead of stalling one. On the network a poll may go past
    // it by one receive buffer.
    std::size_t bodyBytesPerPoll = 4u << 20;
    // Limits that keep a silent or stalled server from holding a request forever: the time to
    // set up the connection (TLS included), and the slowest transfer tolerated, below
    // `lowSpeedLimitBytesPerSecond` for `lowSpeedTimeSeconds` in a row (waiting for the answer
    // counts). Both end the request as a network error.
    int connectTimeoutSeconds = 30;
    int lowSpeedLimitBytesPerSecond = 1;
    int lowSpeedTimeSeconds = 30;
};

// The HTTP client on libcurl's multi interface. All work happens inside poll() on the caller's
// thread; libcurl's resolver keeps name look-ups from blocking it.
class CurlHttpClient final : public LoadableHttpClient {
  public:
    explicit CurlHttpClient(CurlHttpClientOptions options = {});
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    std::shared_ptr<HttpRequestHandle> send(HttpRequest request) override;
    void start(const std::shared_ptr<HttpRequestHandle>& handle) override;
    void poll() override;
    void abort(HttpRequestHandle& handle) override;
    std::size_t activeCount() const override;

    // The receive buffer of every transfer. A loopback download to a file takes about a quarter
    // less time with it than with libcurl's 16 KB default; a larger one gains less there, holds
    // more memory per transfer and lets a poll go further past `bodyBytesPerPoll`.
    static constexpr long RECEIVE_BUFFER_BYTES = 256L * 1024L;

    // Sleeps until a socket has something to do, a downloaded file is in place, or `timeout`
    // passes. For command-line tools and
    // benchmarks that have no frame loop; the app never calls it.
    void waitForActivity(std::chrono::milliseconds timeout);

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace wf
