#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wf {

// A message the page sent through the app's message scheme: `Path` is the part between the scheme
// and the query (such as "close-web-view"), `Args` the query arguments by name, URL-decoded.
struct WebViewMessage {
    std::string Path;
    std::map<std::string, std::string> Args;
};

struct WebViewColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
};

// In the units of AppFacts::screenSize(), origin at the top left.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

enum class WebViewEdge { None, Top, Left, Bottom, Right };

struct WebViewTransition {
    bool fade = false;
    WebViewEdge edge = WebViewEdge::None;
    float duration = 0.4f;
    std::function<void()> completion;
};

// One embedded web view. Events arrive on the main thread; an empty handler is skipped.
class WebView {
  public:
    virtual ~WebView() = default;

    virtual void setAllowFileAccessFromFileURLs(bool allow) = 0;
    virtual void setBouncesEnabled(bool enabled) = 0;
    virtual void setBackgroundColor(WebViewColor color) = 0;
    virtual void setFrame(ScreenRect frame) = 0;
    // Frames the view to a rectangle of the scene instead of a fixed frame; the view asks the
    // provider again whenever the screen changes. An empty result leaves the frame as it is.
    virtual void setReferenceRect(std::function<std::optional<ScreenRect>()> provider) = 0;
    // `skipEncoding` false: the URL is percent-encoded where needed before loading.
    // `readAccessUrl` empty: file pages may read what the file-access switch allows.
    virtual void load(const std::string& url, bool skipEncoding = false,
                      const std::string& readAccessUrl = {}) = 0;
    virtual void show(const WebViewTransition& transition = {}) = 0;
    virtual void hide(const WebViewTransition& transition = {}) = 0;
    // The completion receives the script's result as text, or is skipped when empty.
    virtual void evaluateJavaScript(const std::string& script,
                                    std::function<void(const std::string& result)> completion = {}) = 0;
    // True once the view has closed itself (after onShouldClose answered yes); the owner then
    // treats it as gone and makes a new one when needed.
    virtual bool isClosed() const = 0;
    // A short text naming this view in log lines.
    virtual std::string description() const = 0;

    std::function<void(WebView& view, int statusCode, const std::string& url)> onPageFinished;
    std::function<void(WebView& view, int errorCode, const std::string& errorText)> onPageErrorReceived;
    std::function<void(WebView& view, const WebViewMessage& message)> onMessageReceived;
    // The platform's back or close action inside the view; answering true lets the view close.
    // With no handler the view closes.
    std::function<bool(WebView& view)> onShouldClose;

    // The folders whose file:// pages the view's pages may open; the platform starts each view on
    // its data root and its built-in assets, and an owner narrows that before loading. Any other
    // navigation a page starts (another file, http, any other scheme, a new window) is cancelled;
    // one the user started is handed to onNavigationRefused, the app's way out. Messages count,
    // and the app's scripts run, only while the shown page lies inside these folders. What the
    // owner itself loads is its own choice and always loads.
    std::vector<std::filesystem::path> contentFolders;
    std::function<void(WebView& view, const std::string& url)> onNavigationRefused;
};

// Process-wide switches and the factory of views.
class WebViewPlatform {
  public:
    virtual ~WebViewPlatform() = default;
    virtual void setWebContentsDebuggingEnabled(bool enabled) = 0;
    virtual void setAllowAutoPlay(bool allow) = 0;
    virtual void setAllowInlinePlay(bool allow) = 0;
    virtual bool isWebViewSupported() const = 0;
    // The owner holds the view (in the app, a behaviour on a new scene object); destroying it
    // removes the view from the screen.
    virtual std::unique_ptr<WebView> create() = 0;
    // One step of readying, ahead of the first create(), what opening a page would otherwise wait
    // for (on the desktop, a view and its web process); true once nothing is left, so a caller
    // runs one step per frame. A view made afterwards starts as a new one all the same: its own
    // folders, handlers and history, nothing of the page an earlier one showed.
    virtual bool warmUp() { return true; }
    // A file URL for a path relative to the persistent data root.
    virtual std::string persistentDataUrl(const std::string& relativePath) const = 0;
    // A URL for a file of the built-in assets.
    virtual std::string assetUrl(const std::string& relativePath) const = 0;
};

}  // namespace wf
