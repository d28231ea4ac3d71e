#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "analytics/page_view_hit.h"
#include "catalogue/app_config.h"
#include "catalogue/data_tree.h"
#include "catalogue/reader_data.h"
#include "engine/behaviour.h"
#include "engine/ref.h"
#include "engine/result.h"
#include "platform/web_view.h"
#include "services/app_services.h"
#include "services/callbacks.h"
#include "services/popup_dialog.h"
#include "services/web_requests.h"
#include "viewer/web_view_object.h"

namespace wf {

class AppFacts;
class GameObject;
class Preferences;

// The remembered address for resource e-mails; it counts as set when it holds "@".
inline constexpr std::string_view PREF_EMAIL = "email";

// The parts of the screen that owns the viewer, handed over by each launch. `owner` runs the
// requests and parents the view's object; while it is alive so are the manifest and callbacks.
struct ReaderViewHost {
    Ref<Behaviour> owner;
    // The screen's progress overlay, hidden when a request of the viewer ends.
    Ref<LoadingOverlay> loadingOverlay;
    // The catalogue's tree; null while none is loaded.
    std::shared_ptr<const DataTree> catalogue;
    Ref<PopupDialog> popupPanel;
    Ref<GameObject> m_ViewBase;
    Ref<GameObject> menuTabs;
    Ref<GameObject> leftPanel;
    std::function<void(bool showPrompt)> onPrivacyPolicyClicked;
    // Runs what leaves the app (the resource e-mail) once the screen allows it, saying `purpose`
    // (GATE_FOR_...); `onDeclined` when it does not. Absent: at once.
    std::function<void(const std::string& purpose, Callback goOut, Callback onDeclined)> guardExit;
    // Where a page's link outside the reader goes: the screen's way out, with its questions.
    // Absent: the link stays closed.
    std::function<void(const std::string& url)> openOutside;
};

// The reader web view over the home screen: opening a page, adapting it after every load, routing
// its messages, the teaching-resources panel and its e-mail request, and closing. The home screen
// holds one and forwards Launch and closeWebView to it.
class ReaderWebView {
  public:
    ReaderWebView() = default;
    // A copy starts with no view and no launch; settings and the device id are kept.
    ReaderWebView(const ReaderWebView& other)
        : givenDeviceId(other.givenDeviceId), m_services(other.m_services) {}
    ReaderWebView& operator=(const ReaderWebView&) = delete;

    // The program's services, which outlive the screen; the viewer reads the settings, the facts,
    // the preferences and the web views through them.
    void configure(const AppServices& services) { m_services = services; }

    // The one view, or empty; a destroyed or self-closed view reads as empty.
    Ref<WebViewObject> webView;
    // The device identifier of the last token reply of this run.
    std::string givenDeviceId;

    // Edition credentials: the China edition's value when the application identifier holds ".cn".
    std::string _AppId() const;
    std::string _ClientId() const;
    std::string _ClientSecret() const;

    void Launch(ReaderViewHost host, const std::string& url, float aspectR,
                const std::optional<std::string>& readerId);
    // Closes with the parts of the last launch; the second form hands the screen's parts first,
    // for a close that may come before any launch.
    void closeWebView();
    void closeWebView(ReaderViewHost host);

    void javascriptSetResourcePanelInReader();
    void javascriptSetResourceLinksInReader(const ReaderData& readerData);
    void javascriptIFrameOpenLocalResourceInReader(const std::string& url);
    // Token request, then the e-mail request with the token's access code. `callBack` gets the
    // service's message; `onError` a JSON text around the send request's error. A failed token
    // request shows the popup and calls neither.
    void doSendReaderResourceProcess(const std::string& email, const std::string& productId,
                                     TextCallback callBack, TextCallback onError);

    // The view's events; attached when the view is made.
    void onPageFinished(WebView& view, int statusCode, const std::string& url);
    void onPageErrorReceived(WebView& view, int errorCode, const std::string& errorText);
    void onMessageReceived(WebView& view, const WebViewMessage& message);

    // The launch the view currently shows.
    const std::string& launchedUrl() const { return m_url; }
    const std::optional<std::string>& launchedReaderId() const { return m_readerId; }

  private:
    WebView* liveView() const;
    // The requests of the launch's screen, which end with it.
    WebRequests requestsOf(Behaviour& owner) const;
    // Narrows what the view's pages may open to the launched reader's folder and the assets.
    void confineTo(WebView& view, const std::string& url) const;
    void evaluate(const std::string& script);
    void showPopup(const std::string& title, const std::string& body);
    void setHomeControlsShown(bool shown);
    std::optional<std::string> storedEmail() const;
    Result<> adaptLoadedPage();
    bool isChinaEdition() const;

    NotNull<const AppServices> m_services{noServices()};
    ReaderViewHost m_host;
    std::string m_url;
    std::optional<std::string> m_readerId;
    bool m_saidHitsOff = false;
};

}  // namespace wf
