#include "services/fetch.h"

#include "engine/log.h"
#include "engine/main_thread.h"

namespace wf {

namespace {

// The path of a URL, without the query (which may carry values that never reach the log).
std::string urlPathOf(const std::string& url) {
    const std::size_t scheme = url.find("://");
    const std::size_t start = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    if (start == std::string::npos)
        return "/";
    return url.substr(start, url.find_first_of("?#", start) - start);
}

}  // namespace

Fetch::Fetch(HttpClient& client, HttpRequest request, FetchWatch watch)
    : m_client(client), m_request(std::move(request)), m_watch(std::move(watch)) {}

Fetch::~Fetch() {
    if (m_handle && !m_handle->done())
        m_client.abort(*m_handle);
}

bool Fetch::await_ready() {
    WF_ASSERT_MAIN_THREAD();
    m_handle = m_client.send(std::move(*m_request));
    m_request.reset();
    return m_handle->done();
}

void Fetch::await_suspend(Routine::Handle h) {
    if (!m_watch.eachFrame) {
        waitFor(m_handle).await_suspend(h);
        return;
    }
    // Checked at the resume step of every frame, right after the client's poll.
    waitUntil([handle = m_handle, eachFrame = m_watch.eachFrame] {
        if (!handle->done())
            eachFrame(*handle);
        return handle->done();
    }).await_suspend(h);
}

Result<Reply> Fetch::await_resume() {
    const HttpRequestHandle& handle = *m_handle;
    const bool logged = m_watch.logged;
    switch (handle.outcome()) {
        case HttpOutcome::HttpError: {
            // The status line and the path say what failed even when the server said nothing more.
            const std::string what = handle.error() + " (" + urlPathOf(handle.request().url) + ")";
            if (logged)
                Log::error("Webrequest Http Error: " + what);
            const bool ownBody = handle.bodyInMemory() && !handle.body().empty();
            return Error{ownBody ? handle.body() : "Http Error: " + what};
        }
        case HttpOutcome::NetworkError:
            if (logged)
                Log::error("Webrequest Network Error: " + handle.error());
            return Error{"Network Error: " + handle.error()};
        case HttpOutcome::DiskError:
            if (logged)
                Log::error("Webrequest Disk Error: " + handle.error());
            return Error{"Disk Error: " + handle.error()};
        case HttpOutcome::Success:
            break;
    }
    if (logged)
        Log::info("Webrequest Received bytes:" + std::to_string(handle.bytesReceived()));
    return Reply{m_handle};
}

}  // namespace wf
