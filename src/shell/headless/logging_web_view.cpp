/*
 * Plays the part of a web view without showing a page: calls are logged, and only the URL, its
 * local file and the visible and closed flags are kept. Each view enters itself in a registry
 * shared with its platform, which looks there for the newest open view to give messages and the
 * back action to. Load outcomes and script results are posted to the engine, so they reach the
 * caller after its call has returned; messages and the completions of show and hide run at once.
 */
#include "shell/headless/logging_web_view.h"

#include <algorithm>
#include <system_error>

#include "engine/engine.h"
#include "engine/log.h"
#include "platform/content_folders.h"
#include "shell/web/file_uri.h"
#include "shell/web/message_url.h"

namespace wf {

LoggingWebView::LoggingWebView(Engine& engine, int id, std::shared_ptr<LoggingWebViewRegistry> registry)
    : m_engine(engine), m_id(id), m_registry(std::move(registry)) {
    // The registry holds a plain pointer, so the destructor must take it out again. Adding at the
    // end keeps the newest last, the order openView() searches by.
    m_registry->views.push_back(this);
    log("create");
}

LoggingWebView::~LoggingWebView() {
    *m_alive = false;
    // The view shares ownership of the registry, so this works even when the platform was
    // destroyed first.
    std::erase(m_registry->views, this);
    log("destroy");
}

void LoggingWebView::log(const std::string& what) const {
    Log::info(description() + ": " + what);
}

std::string LoggingWebView::description() const {
    return "WebView #" + std::to_string(m_id);
}

void LoggingWebView::setAllowFileAccessFromFileURLs(bool allow) {
    log(std::string("allow file access from file URLs ") + (allow ? "on" : "off"));
}

void LoggingWebView::setBouncesEnabled(bool enabled) {
    log(std::string("bounces ") + (enabled ? "on" : "off"));
}

void LoggingWebView::setBackgroundColor(WebViewColor c) {
    log("background " + std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + " " +
        std::to_string(c.a));
}

void LoggingWebView::setFrame(ScreenRect f) {
    log("frame " + std::to_string(f.x) + "," + std::to_string(f.y) + " " + std::to_string(f.width) + "x" +
        std::to_string(f.height));
}

void LoggingWebView::setReferenceRect(std::function<std::optional<ScreenRect>()> provider) {
    if (!provider) {
        log("reference rect cleared");
        return;
    }
    // The provider is asked once, now, and not kept: later changes of the rectangle are not
    // logged, and a provider with no rectangle to give logs nothing.
    if (const auto frame = provider())
        setFrame(*frame);
}

void LoggingWebView::load(const std::string& url, bool skipEncoding, const std::string& readAccessUrl) {
    m_url = url;
    log("load " + url + (readAccessUrl.empty() ? "" : " (read access " + readAccessUrl + ")"));
    // The file the window's view would open for the same URL.
    const std::filesystem::path file = localFileOf(loadableUrl(url, skipEncoding));
    // Replaced at once, not when the load is reported, so deliverMessage() judges a message by the
    // latest load even before its outcome has run.
    m_file = file;
    std::error_code ec;
    // An empty path means the URL names no local file, and such a load is reported as finished. A
    // folder counts as missing, and so does a path that cannot be examined, since the overload
    // with an error code returns false instead of throwing.
    const bool missing = !file.empty() && !std::filesystem::is_regular_file(file, ec);
    // The view holds the only lasting strong reference, so this expires when the view is
    // destroyed. Capturing the shared pointer itself would keep the flag alive and defeat the
    // check.
    std::weak_ptr<bool> alive = m_alive;
    // The URL and the verdict are captured by value: two loads before the next frame give two
    // outcomes, each with its own URL.
    m_engine.post([this, alive, url, missing] {
        // The order matters: m_closed is read through the view, which may be gone, so the expiry
        // test has to come first.
        if (alive.expired() || m_closed)
            return;
        if (missing) {
            log("page error " + url);
            if (onPageErrorReceived)
                onPageErrorReceived(*this, -1100, "The requested URL was not found on this server.");
        } else {
            log("page finished " + url);
            if (onPageFinished)
                onPageFinished(*this, 200, url);
        }
    });
}

void LoggingWebView::show(const WebViewTransition& transition) {
    m_visible = true;
    log("show");
    // No transition is played, so it counts as complete before show() returns.
    if (transition.completion)
        transition.completion();
}

void LoggingWebView::hide(const WebViewTransition& transition) {
    m_visible = false;
    log("hide");
    if (transition.completion)
        transition.completion();
}

void LoggingWebView::evaluateJavaScript(const std::string& script,
                                        std::function<void(const std::string& result)> completion) {
    // Injected scripts can carry addresses the user typed, so only their size goes to the log.
    log("evaluate script (" + std::to_string(script.size()) + " bytes)");
    if (!completion)
        return;
    std::weak_ptr<bool> alive = m_alive;
    // A destroyed view drops the answer, but a closed one that still exists gives it, unlike the
    // outcome of a load.
    m_engine.post([alive, completion = std::move(completion)] {
        if (!alive.expired())
            completion("");
    });
}

void LoggingWebView::deliverMessage(const WebViewMessage& message) {
    // As the window's view does: only a page of the app's own may speak for it.
    if (!isInsideFolders(m_file, contentFolders)) {
        log("message dropped: " + message.Path + " from a page outside the app's folders");
        return;
    }
    log("message " + message.Path);
    if (onMessageReceived)
        onMessageReceived(*this, message);
}

void LoggingWebView::requestClose() {
    if (onShouldClose && !onShouldClose(*this))
        return;
    // Closing only sets flags. The view stays in the registry until its owner destroys it;
    // meanwhile openView() passes over it and load outcomes still waiting are dropped.
    m_closed = true;
    m_visible = false;
    log("closed");
}

LoggingWebViewPlatform::LoggingWebViewPlatform(Engine& engine, std::filesystem::path dataRoot,
                                               std::filesystem::path assetsRoot)
    : m_engine(engine), m_dataRoot(std::move(dataRoot)), m_assetsRoot(std::move(assetsRoot)) {}

void LoggingWebViewPlatform::setWebContentsDebuggingEnabled(bool enabled) {
    Log::info(std::string("WebView: contents debugging ") + (enabled ? "on" : "off"));
}

void LoggingWebViewPlatform::setAllowAutoPlay(bool allow) {
    Log::info(std::string("WebView: auto-play ") + (allow ? "on" : "off"));
}

void LoggingWebViewPlatform::setAllowInlinePlay(bool allow) {
    Log::info(std::string("WebView: inline play ") + (allow ? "on" : "off"));
}

std::unique_ptr<WebView> LoggingWebViewPlatform::create() {
    // Numbers go up from 1 and are not reused, so a log line points to one view of this platform
    // even after others are destroyed.
    auto view = std::make_unique<LoggingWebView>(m_engine, m_nextId++, m_registry);
    view->contentFolders = {m_dataRoot, m_assetsRoot};
    return view;
}

std::string LoggingWebViewPlatform::persistentDataUrl(const std::string& relativePath) const {
    return pageUrlForPath(m_dataRoot / relativePath);
}

std::string LoggingWebViewPlatform::assetUrl(const std::string& relativePath) const {
    return pageUrlForPath(m_assetsRoot / relativePath);
}

LoggingWebView* LoggingWebViewPlatform::openView() const {
    for (auto it = m_registry->views.rbegin(); it != m_registry->views.rend(); ++it) {
        if (!(*it)->isClosed())
            return *it;
    }
    return nullptr;
}

Result<> LoggingWebViewPlatform::deliverMessageUrl(const std::string& url) {
    const auto message = parseWebViewMessageUrl(url);
    if (!message)
        return Error{"\"" + url + "\" is not a message URL (scheme://name?arguments)"};
    LoggingWebView* view = openView();
    if (!view)
        return Error{"no web view is open"};
    // A message the view drops for its page's folder still counts as success here; only the log
    // tells of it.
    view->deliverMessage(*message);
    return {};
}

Result<> LoggingWebViewPlatform::backInOpenView() {
    LoggingWebView* view = openView();
    if (!view)
        return Error{"no web view is open"};
    view->requestClose();
    return {};
}

}  // namespace wf
