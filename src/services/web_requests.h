#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "engine/routine.h"
#include "platform/http_client.h"
#include "services/callbacks.h"

namespace wf {

class Behaviour;
class LoadingOverlay;
class PopupDialog;

// Text requests of a screen (GET, JSON POST, form POST) that answer through callbacks, built on
// fetch (fetch.h). Every request runs as a routine of `owner`, so it is aborted and reports
// nothing once the owner is destroyed or deactivated. Every operation returns at once and reports
// on the main thread, on a later frame, through exactly one of its callbacks. Header values, form
// values, bodies, credentials and tokens never reach the log. Flat pair lists hold name, value,
// name, value, ... applied in order; an odd-length list is refused with a logged error and
// `onError`. Error texts are "Http Error: " or "Network Error: " and the client's description, or
// the server's error body. A value to make where needed: it holds the owner by reference, and what
// it started keeps running when the value goes.
class WebRequests {
  public:
    // `overlay` is hidden when a text request ends; `popup` shows postUrlDebug's previews.
    WebRequests(Behaviour& owner, HttpClient& http, Ref<LoadingOverlay> overlay = {},
                Ref<PopupDialog> popup = {});

    // The bound on the body of a text request that names none: service replies are a few hundred
    // bytes, and one without end must not fill the memory.
    static constexpr std::uint64_t TEXT_REPLY_MAX_BYTES = 1ull << 20;
    // ...and on its time, since a reply dripping in a byte a second passes the low-speed limit.
    static constexpr int TEXT_REPLY_MAX_SECONDS = 60;

    // The finished request: status, headers, body.
    using RequestCallback = std::function<void(const HttpRequestHandle& www)>;

    // POST of `jsonStrData` as the raw body, with no content type of its own.
    void postUrl(const std::string& url, const std::vector<std::string>& headers,
                 const std::string& jsonStrData, TextCallback callBack, TextCallback onError) const;
    // Form POST; the form's content type goes first, so a "Content-Type" header replaces it.
    void postUrl(const std::string& url, const std::optional<std::vector<std::string>>& headers,
                 const std::vector<std::string>& para, TextCallback callBack, TextCallback onError) const;
    // Development aid: previews the request in the popup and sends it on OK; nothing at all
    // without a popup. The preview names the headers but hides their values and the bodies, since
    // the popup logs what it shows.
    void postUrlDebug(const std::string& url, const std::vector<std::string>& headers,
                      const std::string& jsonStrData, TextCallback callBack, TextCallback onError) const;
    // `url` may also be a built-in asset: a local path or a "file://" URL.
    void getUrl(const std::string& url, TextCallback callBack, TextCallback onError) const;
    // The routine behind getUrl and postUrl, for a routine of the owner to await in place (it goes
    // on in the frame the answer came): the overlay hidden at the end, then the body or the error
    // text. The caller logs the request's line.
    Routine textRequest(HttpRequest request, TextCallback callBack, TextCallback onError) const;
    // A request with its progress on `progressOverlay` once per frame, then exactly one of
    // `callBack(www)` or `onError(text)`; for a routine of the owner to await or start.
    Routine request(HttpRequest www, RequestCallback callBack, TextCallback onError,
                    Ref<LoadingOverlay> progressOverlay) const;

    Behaviour& owner() const { return *m_owner; }

  private:
    static Routine runRequest(WebRequests self, HttpRequest www, RequestCallback callBack,
                              TextCallback onError, Ref<LoadingOverlay> progressOverlay);
    void runTextRequest(HttpRequest request, TextCallback callBack, TextCallback onError) const;
    // Reports an odd-length pair list on the next frame.
    void refuseRequest(const std::string& what, TextCallback onError) const;

    Behaviour* m_owner;
    HttpClient* m_http;
    Ref<LoadingOverlay> m_overlay;
    Ref<PopupDialog> m_popup;
};

}  // namespace wf
