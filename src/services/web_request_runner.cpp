#include "services/web_request_runner.h"

#include "engine/behaviour.h"
#include "engine/log.h"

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

Routine runWebRequest(HttpClient* client, HttpRequest www, RequestCallback callBack, TextCallback onError,
                      RequestHooks hooks) {
    std::shared_ptr<HttpRequestHandle> handle;
    if (client) {
        handle = client->send(std::move(www));
    } else {
        handle = std::make_shared<HttpRequestHandle>(std::move(www));
        handle->finish(HttpOutcome::NetworkError, 0, "No HTTP client");
    }
    if (hooks.started) {
        hooks.started(handle);
    }

    if (hooks.eachFrame) {
        // The same frames as waiting for the handle: a suspension lasts at least until the next
        // frame's resume step, which comes right after the client's poll.
        while (!handle->done()) {
            co_await nextFrame();
            if (!handle->done()) {
                hooks.eachFrame(*handle);
            }
        }
    } else {
        co_await waitFor(handle);
    }

    switch (handle->outcome()) {
        case HttpOutcome::HttpError: {
            // The status line and the path say what failed even when the server said nothing more.
            const std::string what = handle->error() + " (" + urlPathOf(handle->request().url) + ")";
            Log::error("Webrequest Http Error: " + what);
            if (onError) {
                const bool ownBody = handle->bodyInMemory() && !handle->body().empty();
                onError(ownBody ? handle->body() : "Http Error: " + what);
            }
            break;
        }
        case HttpOutcome::NetworkError:
            Log::error("Webrequest Network Error: " + handle->error());
            if (onError) {
                onError("Network Error: " + handle->error());
            }
            break;
        case HttpOutcome::DiskError:
            Log::error("Webrequest Disk Error: " + handle->error());
            if (onError) {
                onError("Disk Error: " + handle->error());
            }
            break;
        case HttpOutcome::Success:
            Log::info("Webrequest Received bytes:" + std::to_string(handle->bytesReceived()));
            if (callBack) {
                callBack(*handle);
            }
            break;
    }
}

uint64_t startWebRequest(Behaviour& owner, HttpClient* client, HttpRequest www, RequestCallback callBack,
                         TextCallback onError, RequestHooks hooks) {
    return owner.startRoutine(
        runWebRequest(client, std::move(www), std::move(callBack), std::move(onError), std::move(hooks)));
}

}  // namespace wf
