#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/result.h"
#include "platform/web_view.h"

namespace wf {

class Engine;
class LoggingWebView;

// The views a platform made that still exist, newest last.
struct LoggingWebViewRegistry {
    std::vector<LoggingWebView*> views;
};

// The web view of headless runs: no page is shown, every operation is written to the log
// ("WebView #1: load file:///..."), and a load reports its outcome at the next frame, page-finished
// with status 200, or page-error when a file:// page does not exist. Scripts report an empty result.
class LoggingWebView final : public WebView {
  public:
    LoggingWebView(Engine& engine, int id, std::shared_ptr<LoggingWebViewRegistry> registry);
    ~LoggingWebView() override;

    void setAllowFileAccessFromFileURLs(bool allow) override;
    void setBouncesEnabled(bool enabled) override;
    void setBackgroundColor(WebViewColor color) override;
    void setFrame(ScreenRect frame) override;
    void setReferenceRect(std::function<std::optional<ScreenRect>()> provider) override;
    void load(const std::string& url, bool skipEncoding, const std::string& readAccessUrl) override;
    void show(const WebViewTransition& transition) override;
    void hide(const WebViewTransition& transition) override;
    void evaluateJavaScript(const std::string& script,
                            std::function<void(const std::string& result)> completion) override;
    bool isClosed() const override { return m_closed; }
    std::string description() const override;

    // What the page would send through the message scheme; logged, then handed to onMessageReceived.
    void deliverMessage(const WebViewMessage& message);
    // The platform's back action: closes the view unless onShouldClose says no.
    void requestClose();

    int id() const { return m_id; }
    bool visible() const { return m_visible; }
    const std::string& url() const { return m_url; }

  private:
    void log(const std::string& what) const;

    Engine& m_engine;
    int m_id;
    std::shared_ptr<LoggingWebViewRegistry> m_registry;
    std::string m_url;
    std::filesystem::path m_file;
    bool m_visible = false;
    bool m_closed = false;
    // Events posted to the next frame check it, so a view destroyed meanwhile gets none.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

class LoggingWebViewPlatform final : public WebViewPlatform {
  public:
    LoggingWebViewPlatform(Engine& engine, std::filesystem::path dataRoot, std::filesystem::path assetsRoot);

    void setWebContentsDebuggingEnabled(bool enabled) override;
    void setAllowAutoPlay(bool allow) override;
    void setAllowInlinePlay(bool allow) override;
    bool isWebViewSupported() const override { return true; }
    std::unique_ptr<WebView> create() override;
    std::string persistentDataUrl(const std::string& relativePath) const override;
    std::string assetUrl(const std::string& relativePath) const override;

    // The newest view that still exists and has not closed, or null.
    LoggingWebView* openView() const;
    // Parses a message URL and delivers it to openView(); fails when it cannot.
    Result<> deliverMessageUrl(const std::string& url);
    // The platform's back action in openView(); fails when it cannot.
    Result<> backInOpenView();

  private:
    Engine& m_engine;
    std::filesystem::path m_dataRoot;
    std::filesystem::path m_assetsRoot;
    std::shared_ptr<LoggingWebViewRegistry> m_registry = std::make_shared<LoggingWebViewRegistry>();
    int m_nextId = 1;
};

}  // namespace wf
