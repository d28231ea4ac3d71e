// The page half of the text-menu screen: a leaf's sample page in the phone's native view, or in
// the embedded web view with the close controls put in after every load.

#include <cmath>

#include "engine/button.h"
#include "engine/canvas_fit.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "lessons/close_control_script.h"
#include "lessons/ui_text_buttons_menu.h"
#include "platform/app_facts.h"
#include "platform/native_view_bridge.h"
#include "platform/web_view.h"
#include "services/app_services.h"
#include "viewer/message_route.h"

namespace wf {

void UITextButtonsMenu::Launch(const std::string& url) {
    Log::info("Launch(" + url + ")");
    if (m_services->appFacts->platform() == AppPlatform::Android) {
        Log::info("Launch: handing " + url + " to " + ANDROID_WEBVIEW_CLASS);
        androidWebView = m_services->nativeViews->create(ANDROID_WEBVIEW_CLASS);
        if (androidWebView) {
            androidWebView->call("startWebview", {url, gameObject()->name()});
            setBackShown(true);
            return;
        }
        // A build without the native part still has the embedded view.
        Log::warning("Launch: no native page view; opening in the embedded view");
    }
    launchEmbedded(url);
    setBackShown(true);
}

void UITextButtonsMenu::launchEmbedded(const std::string& url) {
    WebViewObject* holder = webView.get();
    WebView* view = holder ? holder->view() : nullptr;
    if (!view) {
        WebViewPlatform& webViews = m_services->webViews;
        // Content debugging takes effect on the views made while it is on, so it is on for this
        // screen's view of the built-in pages and off again before any other screen makes one.
        webViews.setWebContentsDebuggingEnabled(true);
        std::unique_ptr<WebView> created = webViews.create();
        webViews.setWebContentsDebuggingEnabled(false);
        if (!created) {
            Log::error("Launch: no web view could be created");
            return;
        }
        // A view that closed itself still has its object; it goes now.
        if (GameObject* stale = holder ? holder->gameObject() : nullptr)
            engine().destroy(stale);
        view = created.get();
        GameObject* obj = engine().createObject("WebView", gameObject());
        webView = obj->addComponent<WebViewObject>(std::move(created));
        view->setReferenceRect([this, rect = m_webViewRefRect]() -> std::optional<ScreenRect> {
            return screenRectOf(rect.get());
        });
        view->setAllowFileAccessFromFileURLs(true);
        // The lesson pages are the app's built-in ones; this screen has no question to ask before
        // a link out of them.
        view->contentFolders = {std::filesystem::path(m_services->assetsRoot)};
        view->onNavigationRefused = [](WebView&, const std::string& outside) {
            Log::warning("Launch: no way out on this screen; the link stays closed: " + outside);
        };
        // The handlers hold the view's object weakly: a late event after the screen or the view
        // is gone is dropped.
        Ref<WebViewObject> self = webView;
        view->onShouldClose = [this, self](WebView&) {
            if (!self)
                return true;
            Log::info("*****webView.onShouldClose!!!");
            onBackBtnPressed();
            return true;
        };
        view->onMessageReceived = [this, self](WebView&, const WebViewMessage& message) {
            if (self && routeMessage(message.Path) == MessageRoute::CloseWebView)
                onBackBtnPressed();
        };
        view->onPageFinished = [self](WebView& v, int, const std::string&) {
            if (self)
                v.evaluateJavaScript(closeControlScript());
        };
    }
    view->load(url);
    view->show({});
    webViewShowing = true;
    // The panel would open behind the page, which lies over the screen in a window of its own.
    if (Button* download = m_downloadBtn.get())
        download->gameObject()->setActive(false);
}

std::optional<ScreenRect> UITextButtonsMenu::screenRectOf(const GameObject* obj) const {
    if (!obj)
        return std::nullopt;
    const ScreenSize screen = m_services->appFacts->screenSize();
    const PixelRect r =
        CanvasFit::fit(engine().canvasSize(), screen.width, screen.height).toWindowRect(obj->canvasRect());
    if (r.width <= 0 || r.height <= 0)
        return std::nullopt;
    return ScreenRect{static_cast<int>(std::lround(r.left)), static_cast<int>(std::lround(r.top)),
                      static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height))};
}

}  // namespace wf
