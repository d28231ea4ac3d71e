#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/routine.h"
#include "platform/http_client.h"
#include "services/callbacks.h"

namespace wf {

class Behaviour;

// The finished request: status, headers, body.
using RequestCallback = std::function<void(const HttpRequestHandle& www)>;

// What the owner of a request may watch while it runs.
struct RequestHooks {
    // Once the request is under way, before the first wait.
    std::function<void(const std::shared_ptr<HttpRequestHandle>& handle)> started;
    // Once a frame while it runs, after the client's poll; it may end the request early with the
    // client's abort, which then reports as a network error.
    std::function<void(HttpRequestHandle& handle)> eachFrame;
};

// The request runner shared by every screen: sends `www` through `client` (without one the request
// ends at once as a network error "No HTTP client"), waits for it, logs the outcome and reports
// exactly one of `callBack(www)` or `onError(text)`:
//   HTTP error (status >= 400): "Webrequest Http Error: " + the client's description is logged;
//     the error text is the body kept in memory, or "Http Error: " + the description;
//   network error: "Webrequest Network Error: " + the description; the text is
//     "Network Error: " + the description;
//   success: "Webrequest Received bytes:" + the byte count, then `callBack`.
// Header values and bodies never reach the log. The routine runs on the behaviour that owns the
// routine (BaseUtilsMono::_handleWebRequest, or a screen's own download routine co_awaiting it),
// and dies with it: no callback runs after its object is deactivated or destroyed.
Routine runWebRequest(HttpClient* client, HttpRequest www, RequestCallback callBack, TextCallback onError,
                      RequestHooks hooks = {});

// Starts the runner as a routine of `owner`; the routine's id, 0 when `owner` is not active.
uint64_t startWebRequest(Behaviour& owner, HttpClient* client, HttpRequest www, RequestCallback callBack,
                         TextCallback onError, RequestHooks hooks = {});

}  // namespace wf
