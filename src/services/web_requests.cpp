/*
 * Sends HTTP requests as routines of an owning behaviour and reports the outcome to a success or
 * an error callback. The URL calls turn flat name and value lists into pairs and join one text
 * path, which sets size and time bounds and wraps both callbacks so that the overlay is hidden
 * first. Beneath it the general request routine awaits the reply and shows progress. A list of odd
 * length is refused before anything is sent. The debug call puts one popup before the send and
 * another before the caller's callback.
 */
#include "services/web_requests.h"

#include <optional>

#include "engine/behaviour.h"
#include "engine/log.h"
#include "engine/time.h"
#include "platform/translations.h"
#include "services/fetch.h"
#include "services/loading_overlay.h"
#include "services/popup_dialog.h"

namespace wf {

namespace {

// Flat name, value, ... lists into pairs; none for an odd length, which would leave a name
// without its value.
std::optional<HttpPairs> toPairs(const std::vector<std::string>& flat) {
    // An empty list is even and gives an empty set of pairs, not a refusal. A, 1, B, 2 becomes (A,
    // 1) and (B, 2).
    if (flat.size() % 2 != 0) {
        return std::nullopt;
    }
    HttpPairs pairs;
    pairs.reserve(flat.size() / 2);
    for (std::size_t i = 0; i < flat.size(); i += 2) {
        pairs.emplace_back(flat[i], flat[i + 1]);
    }
    return pairs;
}

std::string oddPairListError(std::string_view what) {
    return std::string("Invalid ") + std::string(what) + ": a name without a value (odd-length pair list)";
}

// An argument that cannot make a request is still reported the way every outcome is: on a later
// frame, never from inside the call that was given it.
Routine reportLater(std::string error, TextCallback onError) {
    // The text and the callback are parameters by value, so they live on in the routine's frame
    // after the refusing call has returned.
    co_await nextFrame();
    if (onError) {
        onError(error);
    }
}

}  // namespace

// The owner and the client are kept as plain pointers and must outlive the use of this object and
// its copies. The popup is a Ref that is looked up at each use.
WebRequests::WebRequests(Behaviour& owner, HttpClient& http, Ref<LoadingOverlay> overlay,
                         Ref<PopupDialog> popup)
    : m_owner(&owner), m_http(&http), m_overlay(std::move(overlay)), m_popup(std::move(popup)) {}

Routine WebRequests::request(HttpRequest www, RequestCallback callBack, TextCallback onError,
                             Ref<LoadingOverlay> progressOverlay) const {
    // Hands over a copy of this object, so the routine does not depend on `this` and may outlast
    // the WebRequests it was asked from.
    return runRequest(*this, std::move(www), std::move(callBack), std::move(onError),
                      std::move(progressOverlay));
}

Routine WebRequests::runRequest(WebRequests self, HttpRequest www, RequestCallback callBack,
                                TextCallback onError, Ref<LoadingOverlay> progressOverlay) {
    showProgress(progressOverlay, 0);
    FetchWatch watch;
    // The watch is moved into the fetch, so it carries its own copy of the overlay's Ref.
    watch.eachFrame = [progressOverlay](HttpRequestHandle& handle) {
        showProgress(progressOverlay, handle.progress());
    };
    const Time& time = self.m_owner->time();
    // Tells apart a request that ends in the very frame it was sent in: no frame has passed then,
    // and the progress stays at the 0 shown above.
    const int64_t sentInFrame = time.frameCount();
    // A named local rather than a temporary, because its handle is read again after the wait.
    Fetch sent(*self.m_http, std::move(www), std::move(watch));
    Result<Reply> reply = co_await sent;
    // The frame that ended it shows where it got to, as every frame before did.
    if (time.frameCount() != sentInFrame) {
        showProgress(progressOverlay, sent.handle()->progress());
    }
    if (!reply) {
        if (onError) {
            onError(reply.error());
        }
        // Leaves before the success part, so at most one of the two callbacks runs for a request.
        co_return;
    }
    if (callBack) {
        callBack(*reply->handle);
    }
}

void WebRequests::refuseRequest(const std::string& what, TextCallback onError) const {
    const std::string error = oddPairListError(what);
    Log::error("Webrequest refused: " + error);
    // Only the callback waits for a frame; the log line is already written. An owner that is not
    // active starts no routine, and then the log alone tells of the refusal.
    m_owner->startRoutine(reportLater(error, std::move(onError)));
}

void WebRequests::runTextRequest(HttpRequest request, TextCallback callBack, TextCallback onError) const {
    m_owner->startRoutine(textRequest(std::move(request), std::move(callBack), std::move(onError)));
}

// A plain function, not a coroutine: the bounds and the wrapped callbacks are put together during
// the call, and the routine it returns works on its own copies.
Routine WebRequests::textRequest(HttpRequest www, TextCallback callBack, TextCallback onError) const {
    // Fills in only what is absent, so a request that brings its own bounds keeps them.
    if (!www.maxBodyBytes)
        www.maxBodyBytes = TEXT_REPLY_MAX_BYTES;
    if (!www.maxSeconds)
        www.maxSeconds = TEXT_REPLY_MAX_SECONDS;
    // The last argument passes no progress overlay: this path hides the overlay at the end but
    // reports no progress to it.
    return request(
        std::move(www),
        [overlay = m_overlay, callBack = std::move(callBack)](const HttpRequestHandle& handle) {
            // Hidden before the caller is told, since the callback may start another request and
            // show the overlay again. The lambda captures the Ref itself, so it needs no `this`.
            hideOverlay(overlay);
            if (callBack) {
                callBack(handle.body());
            }
        },
        [overlay = m_overlay, onError = std::move(onError)](const std::string& error) {
            hideOverlay(overlay);
            if (onError) {
                onError(error);
            }
        },
        nullptr);
}

void WebRequests::postUrl(const std::string& url, const std::vector<std::string>& headers,
                          const std::string& jsonStrData, TextCallback callBack, TextCallback onError) const {
    Log::info("postUrl: " + url);
    // Converted before a request is built, so a list that cannot be paired never gets as far as
    // the client.
    std::optional<HttpPairs> headerPairs = toPairs(headers);
    if (!headerPairs) {
        refuseRequest("request headers", std::move(onError));
        return;
    }
    HttpRequest request = HttpRequest::post(url, jsonStrData);
    request.headers = std::move(*headerPairs);
    runTextRequest(std::move(request), std::move(callBack), std::move(onError));
}

void WebRequests::postUrl(const std::string& url, const std::optional<std::vector<std::string>>& headers,
                          const std::vector<std::string>& para, TextCallback callBack,
                          TextCallback onError) const {
    Log::info("postUrl: " + url);
    // The fields are checked before the headers, so when both lists are odd only the one about the
    // form is reported.
    std::optional<HttpPairs> fields = toPairs(para);
    if (!fields) {
        refuseRequest("form fields", std::move(onError));
        return;
    }
    // The client puts the form's own content type in front of these, so a caller's
    // "Content-Type" replaces it.
    HttpRequest request = HttpRequest::postForm(url, std::move(*fields));
    // A list that is given, even an empty one, replaces the request's headers as a whole; an
    // absent one leaves them as postForm made them.
    if (headers) {
        std::optional<HttpPairs> headerPairs = toPairs(*headers);
        if (!headerPairs) {
            refuseRequest("request headers", std::move(onError));
            return;
        }
        request.headers = std::move(*headerPairs);
    }
    runTextRequest(std::move(request), std::move(callBack), std::move(onError));
}

void WebRequests::postUrlDebug(const std::string& url, const std::vector<std::string>& headers,
                               const std::string& jsonStrData, TextCallback callBack,
                               TextCallback onError) const {
    PopupDialog* popup = m_popup.get();
    if (!popup) {
        return;
    }
    // These pairs serve the preview and refuse an odd list before the popup opens. The send
    // captures the flat list, which postUrl converts again.
    std::optional<HttpPairs> headerPairs = toPairs(headers);
    if (!headerPairs) {
        refuseRequest("request headers", std::move(onError));
        return;
    }
    // Header values and bodies carry credentials and tokens, and the popup logs what it shows:
    // the preview names each header and tells the sizes of the bodies.
    std::string preview = url + "\n\nHEADERS\n";
    for (const auto& [name, value] : *headerPairs) {
        // An empty value is shown as empty, which tells a missing value from a hidden one: "A:"
        // against "A:(hidden)".
        preview += name + ":" + (value.empty() ? "" : "(hidden)") + "\n";
    }
    preview += "\nBODY\n(" + std::to_string(jsonStrData.size()) + " bytes)";

    // The OK may come after the owner has gone; then nothing is sent.
    auto send = [owner = Ref<Behaviour>(m_owner), self = *this, url, headers, jsonStrData,
                 callBack = std::move(callBack), onError = std::move(onError)] {
        // The copied `self` holds the owner as a plain pointer, and postUrl starts a routine on
        // it, so the Ref must be asked before `self` is used.
        if (!owner.get()) {
            return;
        }
        self.postUrl(
            url, headers, jsonStrData,
            [popup = self.m_popup, callBack](const std::string& res) {
                // Looked up again, as the popup may have gone while the request was running.
                if (PopupDialog* p = popup.get()) {
                    // show() returns at once, so the OK closure takes its own copies of the
                    // callback and the reply. The caller gets the whole text after that OK, though
                    // the popup tells only its size.
                    p->show(
                        "PostTo Returns", "(" + std::to_string(res.size()) + " bytes)",
                        [callBack, res] {
                            if (callBack) {
                                callBack(res);
                            }
                        },
                        tr("Ok"), nullptr, tr("Cancel"));
                }
            },
            [popup = self.m_popup, onError](const std::string& str) {
                if (PopupDialog* p = popup.get()) {
                    p->show(
                        "PosTo Returns Error", str,
                        [onError, str] {
                            if (onError) {
                                onError(str);
                            }
                        },
                        tr("Ok"), nullptr, tr("Cancel"));
                }
            });
    };
    // Nothing has been sent up to here; the post starts from the OK. Without a cancel callback the
    // popup shows no cancel button.
    popup->show("PostTo", preview, std::move(send), tr("Ok"), nullptr, tr("Cancel"));
}

void WebRequests::getUrl(const std::string& url, TextCallback callBack, TextCallback onError) const {
    Log::info("getUrl: " + url);
    // Joins the posts' text path, so the same default bounds and the same hiding of the overlay
    // apply.
    runTextRequest(HttpRequest::get(url), std::move(callBack), std::move(onError));
}

}  // namespace wf
