#pragma once

#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include "platform/shared_module.h"
#include "shell/gtk/desktop_web_views.h"

namespace wf {

// The desktop's web views, with the WebKit module loaded when a view is first asked for. WebKit
// and the hundred libraries under it cost a start tens of milliseconds and megabytes of memory
// before the first frame, which shows only the grid.
class LazyWebViews : public DesktopWebViews {
  public:
    LazyWebViews(std::filesystem::path module, DesktopWebViewsSetup setup);

    // Kept until the module is loaded, then handed on: they apply to views made after them.
    void setWebContentsDebuggingEnabled(bool enabled) override;
    void setAllowAutoPlay(bool allow) override;
    void setAllowInlinePlay(bool allow) override;
    // Loads the module: false when it cannot be loaded, and create() then gives no view.
    bool isWebViewSupported() const override;
    std::unique_ptr<WebView> create() override;
    // The module is opened on a thread of its own, which the frames only look in on; the views are
    // made from it in a frame of their own; then the module's steps.
    bool warmUp() override;
    std::string persistentDataUrl(const std::string& relativePath) const override;
    std::string assetUrl(const std::string& relativePath) const override;

    // Before the module is loaded no view is open: nothing to refresh, nothing to deliver to.
    void refreshFrames() override;
    Result<> deliverMessageUrl(const std::string& url) override;
    Result<> clickInOpenView(const std::string& selector) override;
    Result<> backInOpenView() override;

    bool isLoaded() const { return m_views != nullptr; }

  private:
    // The module's views, loaded at the first call; null when loading failed (tried once).
    DesktopWebViews* views() const;

    std::filesystem::path m_module;
    // Opening and relocating WebKit and the libraries under it took 100-190 ms on a busy machine:
    // the warm-up does it away from the frames; a view asked for meanwhile waits for it.
    mutable std::future<Result<SharedModule>> m_opening;
    DesktopWebViewsSetup m_setup;
    mutable std::unique_ptr<DesktopWebViews> m_views;
    mutable bool m_triedLoading = false;
    bool m_debugging = false;
    bool m_autoPlay = false;
    bool m_inlinePlay = false;
};

}  // namespace wf
