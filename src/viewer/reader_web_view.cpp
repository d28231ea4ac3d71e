// Opening, adapting, routing and closing: the web view half of the reader viewer.

#include "viewer/reader_web_view.h"

#include "catalogue/storage_layout.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "platform/app_facts.h"
#include "platform/preferences.h"
#include "platform/translations.h"
#include "services/gate_purpose.h"
#include "viewer/masked_email.h"
#include "viewer/message_route.h"
#include "viewer/reader_scripts.h"
#include "viewer/web_view_frame.h"

namespace wf {

namespace {

const WebViewColor OPAQUE_BLACK{0, 0, 0, 1};

void setShown(const Ref<GameObject>& obj, bool shown) {
    if (GameObject* o = obj.get())
        o->setActive(shown);
}

}  // namespace

WebView* ReaderWebView::liveView() const {
    WebViewObject* holder = webView.get();
    return holder ? holder->view() : nullptr;
}

void ReaderWebView::evaluate(const std::string& script) {
    if (WebView* view = liveView())
        view->evaluateJavaScript(script);
}

void ReaderWebView::showPopup(const std::string& title, const std::string& body) {
    if (PopupDialog* popup = m_host.popupPanel.get()) {
        popup->show(
            title, body, [] {}, tr("Ok"), {}, "");
    } else {
        Log::warning("ReaderWebView: no popup for \"" + title + "\"");
    }
}

void ReaderWebView::setHomeControlsShown(bool shown) {
    setShown(m_host.menuTabs, shown);
    setShown(m_host.leftPanel, shown);
}

WebRequests ReaderWebView::requestsOf(Behaviour& owner) const {
    return WebRequests(owner, m_services->http, m_host.loadingOverlay, m_host.popupPanel);
}

void ReaderWebView::Launch(ReaderViewHost host, const std::string& url, float aspectR,
                           const std::optional<std::string>& readerId) {
    // The handlers read the latest launch, so a view re-used for another page acts for that page.
    m_host = std::move(host);
    m_url = url;
    m_readerId = readerId;
    Log::info("Launch(" + url + ")");

    Behaviour* owner = m_host.owner.get();
    WebViewPlatform& platform = m_services->webViews;
    if (!owner) {
        Log::error("Launch: the viewer has no screen");
        return;
    }

    if (!liveView()) {
        platform.setWebContentsDebuggingEnabled(true);
        platform.setAllowAutoPlay(true);
        platform.setAllowInlinePlay(true);
        if (!platform.isWebViewSupported())
            showPopup("!!!", tr("Webview Not Supported on this device."));

        std::unique_ptr<WebView> created = platform.create();
        if (!created) {
            // Without a view there is nothing to show or close, so the home screen stays as it is.
            Log::error("Launch: no web view could be created");
            return;
        }
        // An earlier view that closed itself still has its object; it goes now.
        if (GameObject* stale = webView ? webView->gameObject() : nullptr)
            stale->engine().destroy(stale);

        WebView* view = created.get();
        GameObject* holderObj = owner->engine().createObject("WebView", owner->gameObject());
        webView = holderObj->addComponent<WebViewObject>(std::move(created));
        view->setAllowFileAccessFromFileURLs(true);
        view->setBouncesEnabled(false);
        // Each handler holds this view's object weakly: once it is destroyed, late events are dropped.
        Ref<WebViewObject> self = webView;
        view->onMessageReceived = [this, self](WebView& v, const WebViewMessage& message) {
            if (self && m_host.owner)
                onMessageReceived(v, message);
        };
        view->onPageFinished = [this, self](WebView& v, int statusCode, const std::string& pageUrl) {
            if (self && m_host.owner)
                onPageFinished(v, statusCode, pageUrl);
        };
        view->onNavigationRefused = [this, self](WebView&, const std::string& outside) {
            if (!self || !m_host.owner)
                return;
            if (m_host.openOutside)
                m_host.openOutside(outside);
            else
                Log::warning("Launch: no way out on this screen; the link stays closed: " + outside);
        };
        view->onPageErrorReceived = [this, self](WebView& v, int errorCode, const std::string& errorText) {
            if (self && m_host.owner)
                onPageErrorReceived(v, errorCode, errorText);
        };
        // The platform's back action leaves the page the way its own quit button does, so the home
        // controls and the backdrop come back with it.
        view->onShouldClose = [this, self](WebView&) {
            if (self && m_host.owner)
                closeWebView();
            return true;
        };
    }

    WebView* view = liveView();
    confineTo(*view, url);
    view->setBackgroundColor(OPAQUE_BLACK);
    // The frame follows the window when the desktop window is resized; on a phone it never changes.
    view->setReferenceRect([&facts = m_services->appFacts.get(), aspectR]() -> std::optional<ScreenRect> {
        return webViewFrame(facts.screenSize(), aspectR);
    });

    setShown(m_host.m_ViewBase, true);
    Log::info("webview load : " + url);
    view->load(url, false, {});

    setHomeControlsShown(false);
    if (m_services->config.pageViewHits) {
        sendPageViewHit(requestsOf(*owner), PageViewSettings::fromConfig(m_services->config), readerId);
    } else if (!m_saidHitsOff) {
        Log::info("page-view hits are off (pageViewHits): opened pages are not reported");
        m_saidHitsOff = true;
    }
}

void ReaderWebView::confineTo(WebView& view, const std::string& url) const {
    // A reader's pages open its own files and the app's built-in assets, nothing else: its links to
    // other readers' folders, the host's files or the web go through the way out instead. A page
    // in no reader's folder keeps to its own.
    constexpr std::string_view FILE_SCHEME = "file://";
    const std::string page = url.starts_with(FILE_SCHEME) ? url.substr(FILE_SCHEME.size()) : url;
    const std::string folder = readerFolderOfPage(m_services->dataRoot, page)
                                   .value_or(std::filesystem::path(page).parent_path().string());
    view.contentFolders = {std::filesystem::path(folder), std::filesystem::path(m_services->assetsRoot)};
}

void ReaderWebView::closeWebView(ReaderViewHost host) {
    m_host = std::move(host);
    closeWebView();
}

void ReaderWebView::closeWebView() {
    setHomeControlsShown(true);
    setShown(m_host.m_ViewBase, false);
    if (WebViewObject* holder = webView.get()) {
        if (WebView* view = holder->view())
            view->hide({});
        // Detached now and freed at the end of the frame, so a close asked for from inside one of
        // the view's own events never frees the view under it.
        holder->gameObject()->engine().destroy(holder->gameObject());
    }
    webView.reset();
}

void ReaderWebView::onPageFinished(WebView& view, int statusCode, const std::string& url) {
    (void)url;
    view.show({});
    Log::info(" webView.OnPageFinished(" + view.description() + "," + std::to_string(statusCode) + "," +
              m_url + ")");
    if (const Result<> adapted = adaptLoadedPage(); !adapted)
        showPopup(tr("Error onPageFinished!"), trFormat("Error:{error}", {{"error", adapted.error()}}));
}

Result<> ReaderWebView::adaptLoadedPage() {
    const bool android = m_services->appFacts->platform() == AppPlatform::Android;
    evaluate(pageFinishedScript(android));

    if (!m_host.catalogue)
        return Error{"no catalogue is loaded"};
    // The tree holds the last entry with the id, as the catalogue's later entries override earlier
    // ones.
    const DataTree* node = m_host.catalogue->findPath(m_readerId.value_or(std::string()));
    const ReaderData* reader = node && node->readerData ? &*node->readerData : nullptr;
    if (reader && reader->includedResources)
        javascriptSetResourceLinksInReader(*reader);
    else
        javascriptSetResourcePanelInReader();
    return {};
}

void ReaderWebView::onPageErrorReceived(WebView& view, int errorCode, const std::string& errorText) {
    (void)view;
    // A page that did not load leaves nothing to show, and a popup's action can be lost to a later
    // popup: the home screen comes back now and the popup only tells what happened.
    closeWebView();
    showPopup(tr("Error loading page!"),
              trFormat("OnPageErrorReceived statusCode:{status}    uri:{uri}",
                       {{"status", std::to_string(errorCode)}, {"uri", errorText}}));
}

void ReaderWebView::onMessageReceived(WebView& view, const WebViewMessage& message) {
    Log::info("webView.OnMessageReceived(" + view.description() + "," + message.Path + ")");
    switch (routeMessage(message.Path)) {
        case MessageRoute::CloseWebView:
            closeWebView();
            break;
        case MessageRoute::OpenLocalResource: {
            auto url = message.Args.find("url");
            if (url == message.Args.end())
                break;
            Log::info("!!!!!Opening local resource : " + url->second);
            javascriptIFrameOpenLocalResourceInReader("resources/" + url->second + "/index.html");
            break;
        }
        case MessageRoute::SendReaderResource: {
            auto arg = message.Args.find("email");
            const std::string email =
                arg != message.Args.end() ? arg->second : storedEmail().value_or(std::string());
            Log::info("msgFromWebView=" + message.Path + "   emailStr=" + maskedEmail(email));
            Callback send = [this, email, readerId = m_readerId.value_or(std::string())] {
                doSendReaderResourceProcess(
                    email, readerId,
                    [this, email](const std::string& reply) { evaluate(resourceSentScript(reply, email)); },
                    [this, email](const std::string& error) {
                        (void)error;
                        // The address is asked for again next time; one that cannot be forgotten
                        // is offered again, which the page lets the user change.
                        if (Result<> forgotten = m_services->preferences->deleteKey(std::string(PREF_EMAIL));
                            !forgotten)
                            Log::warning("The e-mail address stays stored: " + forgotten.error());
                        evaluate(resourceFailedScript(email));
                    });
            };
            // The page hid its send button and privacy link when it asked; declining puts its
            // panel back as it was before.
            if (m_host.guardExit)
                m_host.guardExit(GATE_FOR_EMAIL, std::move(send),
                                 [this] { javascriptSetResourcePanelInReader(); });
            else
                send();
            break;
        }
        case MessageRoute::RefreshResourcePanel:
            Log::info("refresh-resource-panel");
            javascriptSetResourcePanelInReader();
            break;
        case MessageRoute::ShowPrivacyPolicy:
            if (m_host.onPrivacyPolicyClicked)
                m_host.onPrivacyPolicyClicked(false);
            break;
        case MessageRoute::None:
            break;
    }
}

}  // namespace wf
