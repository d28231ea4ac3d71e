#include "shell/headless/logging_web_view.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "engine/engine.h"
#include "engine/log.h"
#include "shell/headless/message_url.h"

namespace wf {

namespace {

std::string fileUrl(const std::filesystem::path& path) {
    return "file://" + path.lexically_normal().string();
}

// The local path of a file:// URL, percent-decoded; empty for other URLs.
std::filesystem::path localPath(const std::string& url) {
    constexpr std::string_view prefix = "file://";
    if (url.compare(0, prefix.size(), prefix) != 0)
        return {};
    std::string path = url.substr(prefix.size());
    path = path.substr(0, path.find_first_of("?#"));
    std::string out;
    for (size_t i = 0; i < path.size(); ++i) {
        unsigned int byte = 0;
        if (path[i] == '%' && i + 2 < path.size() && std::sscanf(path.c_str() + i + 1, "%2x", &byte) == 1) {
            out += static_cast<char>(byte);
            i += 2;
        } else {
            out += path[i];
        }
    }
    return out;
}

}  // namespace

LoggingWebView::LoggingWebView(Engine& engine, int id, std::shared_ptr<LoggingWebViewRegistry> registry)
    : m_engine(engine), m_id(id), m_registry(std::move(registry)) {
    m_registry->views.push_back(this);
    log("create");
}

LoggingWebView::~LoggingWebView() {
    *m_alive = false;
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
    if (const auto frame = provider())
        setFrame(*frame);
}

void LoggingWebView::load(const std::string& url, bool skipEncoding, const std::string& readAccessUrl) {
    (void)skipEncoding;
    m_url = url;
    log("load " + url + (readAccessUrl.empty() ? "" : " (read access " + readAccessUrl + ")"));
    const std::filesystem::path file = localPath(url);
    std::error_code ec;
    const bool missing = !file.empty() && !std::filesystem::is_regular_file(file, ec);
    std::weak_ptr<bool> alive = m_alive;
    m_engine.post([this, alive, url, missing] {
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
    m_engine.post([alive, completion = std::move(completion)] {
        if (!alive.expired())
            completion("");
    });
}

void LoggingWebView::deliverMessage(const WebViewMessage& message) {
    log("message " + message.Path);
    if (onMessageReceived)
        onMessageReceived(*this, message);
}

void LoggingWebView::requestClose() {
    if (onShouldClose && !onShouldClose(*this))
        return;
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
    return std::make_unique<LoggingWebView>(m_engine, m_nextId++, m_registry);
}

std::string LoggingWebViewPlatform::persistentDataUrl(const std::string& relativePath) const {
    return fileUrl(std::filesystem::absolute(m_dataRoot) / relativePath);
}

std::string LoggingWebViewPlatform::assetUrl(const std::string& relativePath) const {
    return fileUrl(std::filesystem::absolute(m_assetsRoot) / relativePath);
}

LoggingWebView* LoggingWebViewPlatform::openView() const {
    for (auto it = m_registry->views.rbegin(); it != m_registry->views.rend(); ++it) {
        if (!(*it)->isClosed())
            return *it;
    }
    return nullptr;
}

std::string LoggingWebViewPlatform::deliverMessageUrl(const std::string& url) {
    const auto message = parseWebViewMessageUrl(url);
    if (!message)
        return "\"" + url + "\" is not a message URL (scheme://name?arguments)";
    LoggingWebView* view = openView();
    if (!view)
        return "no web view is open";
    view->deliverMessage(*message);
    return {};
}

std::string LoggingWebViewPlatform::backInOpenView() {
    LoggingWebView* view = openView();
    if (!view)
        return "no web view is open";
    view->requestClose();
    return {};
}

}  // namespace wf
