#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/web_view.h"

typedef struct _GtkOverlay GtkOverlay;
typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitNetworkSession WebKitNetworkSession;
typedef struct _GtkEventController GtkEventController;

namespace wf {

class WebKitWarmView;

// One WebKitGTK view laid over the window's drawing area. The frame is given in window pixels;
// the window's overlay allocates the view exactly that rectangle.
class WebKitWebViewAdapter : public WebView {
  public:
    using Dispatch = std::function<void(std::function<void()>)>;

    // With `warm`, the adapter borrows its view when it is free and hands it back when it goes;
    // otherwise it makes a view of its own.
    explicit WebKitWebViewAdapter(GtkOverlay* host, Dispatch dispatch = {},
                                  const std::shared_ptr<WebKitWarmView>& warm = {});
    ~WebKitWebViewAdapter() override;
    WebKitWebViewAdapter(const WebKitWebViewAdapter&) = delete;
    WebKitWebViewAdapter& operator=(const WebKitWebViewAdapter&) = delete;

    void setAllowFileAccessFromFileURLs(bool allow) override;
    void setBouncesEnabled(bool enabled) override;
    void setBackgroundColor(WebViewColor color) override;
    void setFrame(ScreenRect frame) override;
    void setReferenceRect(std::function<std::optional<ScreenRect>()> provider) override;
    void load(const std::string& url, bool skipEncoding = false,
              const std::string& readAccessUrl = {}) override;
    void show(const WebViewTransition& transition = {}) override;
    void hide(const WebViewTransition& transition = {}) override;
    void evaluateJavaScript(const std::string& script,
                            std::function<void(const std::string& result)> completion = {}) override;
    bool isClosed() const override { return m_closed; }
    std::string description() const override;

    // Re-reads the reference rectangle; the window calls it when its size changes.
    void refreshFrame();
    // The platform's back action (Escape): asks onShouldClose and closes when allowed.
    void requestClose();
    // A message URL the page navigated to: handed on only when the page is one of the app's.
    void takeMessage(const char* uri);

    std::weak_ptr<WebKitWebViewAdapter*> weakSelf() const { return m_self; }

    bool isVisible() const;
    ScreenRect frame() const { return m_frame; }
    GtkWidget* widget() const;

  private:
    struct Signals;
    void applyFrame(ScreenRect frame);
    // The page shown now lies inside contentFolders.
    bool showsContentPage() const;
    // `uri` is what load() was last given (then forgotten, so a page cannot ride on it later).
    bool isOwnLoad(const char* uri);
    void noteLetThrough(const char* uri);
    void receiveMessage(const WebViewMessage& message);
    // Runs `event` through the dispatcher, skipping it if the view is gone by then.
    void dispatch(std::function<void(WebKitWebViewAdapter&)> event);

    // Weak: the window may go before the views the scene still holds.
    GtkOverlay* m_host;
    Dispatch m_dispatch;
    WebKitWebView* m_view;
    // Set while m_view is borrowed from it; weak, since the platform that holds it may go first.
    std::weak_ptr<WebKitWarmView> m_lender;
    GtkEventController* m_keys = nullptr;
    // Shared by every view; held so the download handler can be disconnected from it.
    WebKitNetworkSession* m_session = nullptr;
    // The URL of the app's own load, until its navigation has been let through.
    std::string m_ownLoad;
    // Every page and frame this adapter let load: going back or forward reaches only these,
    // never what an earlier borrower of the same view showed.
    std::vector<std::string> m_letThrough;
    ScreenRect m_frame;
    std::function<std::optional<ScreenRect>()> m_referenceRect;
    bool m_closed = false;
    // load-failed is followed by a finished event for the same load; only the failure is reported.
    bool m_failedLoad = false;
    // Async script results may arrive after the view is gone; they hold this weakly.
    std::shared_ptr<WebKitWebViewAdapter*> m_self;
};

}  // namespace wf
