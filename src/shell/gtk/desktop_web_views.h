#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "engine/result.h"
#include "platform/web_view.h"

typedef struct _GtkOverlay GtkOverlay;

namespace wf {

// The web views of the desktop window: what the app asks of any web view platform, and what the
// window and the automation driver ask besides. The WebKit adapter lives in a module of its own
// (webkit_module.cpp), so the program reaches it only through this interface.
class DesktopWebViews : public WebViewPlatform {
  public:
    // Re-reads the reference rectangles of the live views (the window changed size).
    virtual void refreshFrames() = 0;
    // Parses a message URL and hands it to the open view; fails when it cannot.
    virtual Result<> deliverMessageUrl(const std::string& url) = 0;
    // Clicks the first element of the open page that matches `selector`, as a person would; a
    // selector that matches nothing is logged as an error when the page answers.
    virtual Result<> clickInOpenView(const std::string& selector) = 0;
    // The platform's back action (what Escape does) in the open view; fails when no view is open.
    virtual Result<> backInOpenView() = 0;
};

// What the module needs to make the views inside the window.
struct DesktopWebViewsSetup {
    GtkOverlay* host = nullptr;
    std::filesystem::path persistentDataRoot;
    std::filesystem::path assetsRoot;
    // Page events are handed to it, to run at a moment safe for the app; empty runs them at once.
    std::function<void(std::function<void()>)> dispatch;
};

// The module's one entry point, by name and type; the caller owns what it returns.
inline constexpr const char* MAKE_DESKTOP_WEB_VIEWS = "wf_make_desktop_web_views";
using MakeDesktopWebViews = DesktopWebViews* (*)(const DesktopWebViewsSetup& setup);

}  // namespace wf
