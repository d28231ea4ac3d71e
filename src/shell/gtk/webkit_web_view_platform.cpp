/*
 * Makes the web views of one window and acts on the newest open one when automation or the back
 * action asks. The switches are only stored when set; create() writes them into the settings of
 * the view it hands out and notes a weak handle to that view. The caller owns the view, while
 * openView() and refreshFrames() walk the handles and pass over those whose view is gone.
 */
#include "shell/gtk/webkit_web_view_platform.h"

#include <webkit/webkit.h>

#include "engine/log.h"
#include "shell/gtk/webkit_warm_view.h"
#include "shell/gtk/webkit_web_view.h"
#include "shell/render/text_renderer.h"
#include "shell/web/file_uri.h"
#include "shell/web/message_url.h"
#include "viewer/script_text.h"

namespace wf {

WebKitWebViewPlatform::WebKitWebViewPlatform(GtkOverlay* host, std::filesystem::path persistentDataRoot,
                                             std::filesystem::path assetsRoot, Dispatch dispatch)
    : m_host(host),
      m_dispatch(std::move(dispatch)),
      m_dataRoot(std::move(persistentDataRoot)),
      m_assetsRoot(std::move(assetsRoot)),
      m_warm(std::make_shared<WebKitWarmView>(host)) {}

void WebKitWebViewPlatform::setWebContentsDebuggingEnabled(bool enabled) {
    m_debugging = enabled;
}

void WebKitWebViewPlatform::setAllowAutoPlay(bool allow) {
    m_autoPlay = allow;
}

void WebKitWebViewPlatform::setAllowInlinePlay(bool allow) {
    // Desktop video always plays inside the page; the switch is kept only to answer for it.
    m_inlinePlay = allow;
}

std::unique_ptr<WebView> WebKitWebViewPlatform::create() {
    auto view = std::make_unique<WebKitWebViewAdapter>(m_host, m_dispatch, m_warm);
    view->contentFolders = {m_dataRoot, m_assetsRoot};
    // warmUp() can ready a view before the switches change, so each one is written here whether on
    // or off.
    WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view->widget()));
    webkit_settings_set_enable_developer_extras(settings, m_debugging);
    // The setting asks the opposite question: auto-play off, the starting value, becomes true
    // here, and playback waits for a user gesture.
    webkit_settings_set_media_playback_requires_user_gesture(settings, !m_autoPlay);
    webkit_settings_set_media_playback_allows_inline(settings, m_inlinePlay);
    // Pages that ask for no font, or for sans-serif as the sample readers do, get the app's own
    // learner font too, with the single-storey a that phonics teaching needs.
    webkit_settings_set_default_font_family(settings, TextRenderer::FONT_FAMILY);
    webkit_settings_set_sans_serif_font_family(settings, TextRenderer::FONT_FAMILY);
    // Without this the list would keep a dead handle for every view ever made. The rest stay in
    // order, newest last, which openView() relies on.
    std::erase_if(m_views, [](const auto& weak) { return weak.expired(); });
    m_views.push_back(view->weakSelf());
    return view;
}

bool WebKitWebViewPlatform::warmUp() {
    return m_warm->prepare();
}

bool WebKitWebViewPlatform::hasWarmView() const {
    return m_warm->ready();
}

WebKitWebViewAdapter* WebKitWebViewPlatform::openView() const {
    for (auto it = m_views.rbegin(); it != m_views.rend(); ++it) {
        // The lock holds the cell with the pointer, not the adapter, so the returned view lasts
        // only as long as its owner keeps it. A view can be closed and still exist: with three
        // made and the third closed, the second is returned.
        if (auto view = it->lock(); view && !(*view)->isClosed())
            return *view;
    }
    return nullptr;
}

void WebKitWebViewPlatform::refreshFrames() {
    for (const auto& weak : m_views) {
        if (auto view = weak.lock())
            (*view)->refreshFrame();
    }
}

Result<> WebKitWebViewPlatform::deliverMessageUrl(const std::string& url) {
    if (!parseWebViewMessageUrl(url))
        return Error{"not a message URL: " + url};
    WebKitWebViewAdapter* view = openView();
    if (!view)
        return Error{"no web view is open"};
    // As the page would send it, so it meets the same check as the page's own.
    view->takeMessage(url.c_str());
    return {};
}

Result<> WebKitWebViewPlatform::clickInOpenView(const std::string& selector) {
    WebKitWebViewAdapter* view = openView();
    if (!view)
        return Error{"no web view is open"};
    const std::string script = fillScript(
        "(function(){var e=document.querySelector({{selector}});if(!e)return 'missing';e.click();return "
        "'clicked';})()",
        {{"selector", selector}});
    // The answer may come after this method has returned success, so a selector that matches
    // nothing shows up only in the log.
    view->evaluateJavaScript(script, [selector](const std::string& result) {
        if (result != "clicked")
            Log::error("automation: webview-click: nothing on the page matches " + selector);
    });
    return {};
}

Result<> WebKitWebViewPlatform::backInOpenView() {
    WebKitWebViewAdapter* view = openView();
    if (!view)
        return Error{"no web view is open"};
    // Success means the view was asked; onShouldClose may still keep it open.
    view->requestClose();
    return {};
}

std::string WebKitWebViewPlatform::persistentDataUrl(const std::string& relativePath) const {
    return pageUrlForPath(m_dataRoot / relativePath);
}

std::string WebKitWebViewPlatform::assetUrl(const std::string& relativePath) const {
    return pageUrlForPath(m_assetsRoot / relativePath);
}

}  // namespace wf
