#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/result.h"
#include "engine/routine.h"
#include "platform/http_client.h"

namespace wf {

// A finished, successful request: status, headers and the body kept in memory.
struct Reply {
    std::shared_ptr<HttpRequestHandle> handle;

    const std::string& body() const { return handle->body(); }
    // The body handed over without a copy; body() is empty afterwards.
    std::string takeBody() const { return handle->takeBody(); }
    long statusCode() const { return handle->statusCode(); }
    std::optional<std::string> header(std::string_view name) const { return handle->responseHeader(name); }
};

// What the awaiting routine watches while a request runs.
struct FetchWatch {
    // Once a frame while it runs, after the client's poll; it may end the request early with the
    // client's abort, which then reports as a network error.
    std::function<void(HttpRequestHandle& handle)> eachFrame;
    // Whether the outcome is logged (below); a caller with lines of its own turns it off.
    bool logged = true;
};

// The one way a request is made: `co_await fetch(client, request)` inside a routine of the
// behaviour that owns the request gives the reply, or an error whose text names what failed:
//   HTTP error (status >= 400): the body kept in memory, or "Http Error: " + the client's
//     description and the path; logged as "Webrequest Http Error: " + the description and path;
//   network error: "Network Error: " + the description, logged as "Webrequest Network Error: ...";
//   disk error: "Disk Error: " + the description, logged as "Webrequest Disk Error: ...";
//   success: logged as "Webrequest Received bytes:" + the byte count.
// Header values
// and bodies never reach the log. The request is bound to its owner: when the routine is
// destroyed while it waits (its behaviour destroyed, its object deactivated, the scene changed),
// the request is aborted and nothing of it is reported.
class [[nodiscard]] Fetch {
  public:
    Fetch(HttpClient& client, HttpRequest request, FetchWatch watch);
    Fetch(const Fetch&) = delete;
    Fetch& operator=(const Fetch&) = delete;
    ~Fetch();

    bool await_ready();
    void await_suspend(Routine::Handle h);
    Result<Reply> await_resume();
    // The request as sent, for a caller that logs a failure its own way; null before it is sent.
    const HttpRequestHandle* handle() const { return m_handle.get(); }

  private:
    HttpClient& m_client;
    std::optional<HttpRequest> m_request;  // until sent
    FetchWatch m_watch;
    std::shared_ptr<HttpRequestHandle> m_handle;
};

inline Fetch fetch(HttpClient& client, HttpRequest request, FetchWatch watch = {}) {
    return Fetch(client, std::move(request), std::move(watch));
}

}  // namespace wf
