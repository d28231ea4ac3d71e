#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/gtk/desktop_web_views.h"

namespace wf {

class WebKitWarmView;
class WebKitWebViewAdapter;

// Makes WebKitGTK views inside the window's overlay and answers the process-wide switches.
class WebKitWebViewPlatform : public DesktopWebViews {
  public:
    // Page events are handed to `dispatch`, which runs them at a moment safe for the app (the
    // window passes the engine's input queue); without one they run at once.
    using Dispatch = std::function<void(std::function<void()>)>;

    WebKitWebViewPlatform(GtkOverlay* host, std::filesystem::path persistentDataRoot,
                          std::filesystem::path assetsRoot, Dispatch dispatch = {});

    void setWebContentsDebuggingEnabled(bool enabled) override;
    void setAllowAutoPlay(bool allow) override;
    void setAllowInlinePlay(bool allow) override;
    bool isWebViewSupported() const override { return true; }
    // Borrows the warm view when it is free.
    std::unique_ptr<WebView> create() override;
    bool warmUp() override;
    // A readied view waits for the next create().
    bool hasWarmView() const;
    std::string persistentDataUrl(const std::string& relativePath) const override;
    std::string assetUrl(const std::string& relativePath) const override;

    // The newest view that still exists and has not closed, or null.
    WebKitWebViewAdapter* openView() const;
    void refreshFrames() override;
    Result<> deliverMessageUrl(const std::string& url) override;
    Result<> clickInOpenView(const std::string& selector) override;
    Result<> backInOpenView() override;

    bool webContentsDebugging() const { return m_debugging; }
    bool autoPlay() const { return m_autoPlay; }

  private:
    GtkOverlay* m_host;
    Dispatch m_dispatch;
    std::filesystem::path m_dataRoot;
    std::filesystem::path m_assetsRoot;
    // Shared with the adapters that borrow its view, so one that outlives the platform still
    // knows it has nowhere to hand the view back.
    std::shared_ptr<WebKitWarmView> m_warm;
    // Switches apply to every view made after they are set, as on the phones.
    std::vector<std::weak_ptr<WebKitWebViewAdapter*>> m_views;
    bool m_debugging = false;
    bool m_autoPlay = false;
    bool m_inlinePlay = false;
};

}  // namespace wf
