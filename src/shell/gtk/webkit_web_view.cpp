#include "shell/gtk/webkit_web_view.h"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <algorithm>

#include "engine/log.h"
#include "platform/content_folders.h"
#include "shell/gtk/webkit_warm_view.h"
#include "shell/web/file_uri.h"
#include "shell/web/message_url.h"

namespace wf {

namespace {

using WeakSelf = std::weak_ptr<WebKitWebViewAdapter*>;

// Pages talk to the app by navigating to "wrenfold://NAME?ARGS"; such a navigation is a message,
// never a page to load. Every other URL loads as usual.
bool isMessageUrl(const char* uri) {
    return uri && g_ascii_strncasecmp(uri, "wrenfold://", 11) == 0;
}

// about:blank and about:srcdoc are the empty documents of a page's own frames; they load nothing.
bool isEmptyDocument(const char* uri) {
    return uri && (g_strcmp0(uri, "about:blank") == 0 || g_strcmp0(uri, "about:srcdoc") == 0);
}

// The local file a page URL names, without the query or fragment a link may carry.
std::filesystem::path fileOfPageUrl(const char* uri) {
    if (!uri)
        return {};
    std::string page(uri);
    page = page.substr(0, page.find_first_of("?#"));
    return localFileOf(page);
}

struct ScriptResult {
    WeakSelf self;
    std::function<void(const std::string&)> completion;
};

void onScriptFinished(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<ScriptResult> pending(static_cast<ScriptResult*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    std::string text;
    if (error) {
        Log::warning(std::string("webview script failed: ") + error->message);
        g_error_free(error);
    } else if (value) {
        if (!jsc_value_is_undefined(value)) {
            char* str = jsc_value_to_string(value);
            text = str ? str : "";
            g_free(str);
        }
        g_object_unref(value);
    }
    if (pending->self.expired() || !pending->completion)
        return;
    pending->completion(text);
}

}  // namespace

// Signal handlers reach the adapter through the user-data pointer; the destructor disconnects
// them before the adapter goes away.
struct WebKitWebViewAdapter::Signals {
    static void loadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
        auto* self = static_cast<WebKitWebViewAdapter*>(data);
        if (event != WEBKIT_LOAD_FINISHED)
            return;
        if (self->m_failedLoad) {
            self->m_failedLoad = false;
            return;  // load-failed has already reported this one
        }
        const char* rawUri = webkit_web_view_get_uri(view);
        std::string uri = rawUri ? rawUri : "";
        if (isEmptyDocument(rawUri) && webkit_web_view_can_go_back(view)) {
            // An empty document belongs in a frame. Loaded in the whole view it wipes the page and
            // its close control with it, and the child is left with a blank view and no way back.
            Log::warning("webview navigation refused: " + uri);
            webkit_web_view_go_back(view);
            return;
        }
        int status = 200;  // a local file that loaded has no HTTP status of its own
        if (WebKitWebResource* resource = webkit_web_view_get_main_resource(view)) {
            if (WebKitURIResponse* response = webkit_web_resource_get_response(resource)) {
                const guint code = webkit_uri_response_get_status_code(response);
                if (code != 0)
                    status = static_cast<int>(code);
            }
        }
        // Scripted runs wait for this line: a page loads in real time, whatever the frame time says.
        Log::info("webview page finished: " + uri);
        self->dispatch([status, uri](WebKitWebViewAdapter& me) {
            if (me.onPageFinished)
                me.onPageFinished(me, status, uri);
        });
    }

    static gboolean loadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
        auto* self = static_cast<WebKitWebViewAdapter*>(data);
        // A navigation we cancelled ourselves (a message URL) is not an error of the page.
        if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
            g_error_matches(error, WEBKIT_POLICY_ERROR,
                            WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
            return FALSE;
        }
        self->m_failedLoad = true;
        Log::warning(std::string("webview load failed: ") + (uri ? uri : ""));
        self->dispatch([code = error->code, text = std::string(error->message)](WebKitWebViewAdapter& me) {
            if (me.onPageErrorReceived)
                me.onPageErrorReceived(me, code, text);
        });
        // Handled: the app closes the view on an error, so WebKit must not load its stock error
        // page, whose own finished load would otherwise reach the app as a page that loaded.
        return TRUE;
    }

    static gboolean decidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer data) {
        auto* self = static_cast<WebKitWebViewAdapter*>(data);
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
            return refuseDownload(WEBKIT_RESPONSE_POLICY_DECISION(decision));
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (isMessageUrl(uri)) {
            webkit_policy_decision_ignore(decision);
            // The app's controls send only when pressed; a message that a page's script, a frame or
            // a refresh sends on its own speaks for nobody.
            if (!webkit_navigation_action_is_user_gesture(action)) {
                Log::warning(std::string("webview message dropped: nobody pressed for it: ") + uri);
                return TRUE;
            }
            self->takeMessage(uri);
            return TRUE;
        }
        const bool newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
        const bool backOrForward =
            webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_BACK_FORWARD;
        if (backOrForward &&
            std::ranges::find(self->m_letThrough, uri ? uri : "") == self->m_letThrough.end()) {
            // The view's history may hold the pages of an earlier open of the same view.
            webkit_policy_decision_ignore(decision);
            Log::warning(std::string("webview navigation refused: ") + (uri ? uri : ""));
            return TRUE;
        }
        if (!newWindow && self->isOwnLoad(uri)) {
            self->noteLetThrough(uri);
            return FALSE;
        }
        if (newWindow && isEmptyDocument(uri)) {
            Log::warning(std::string("webview navigation refused: ") + uri);
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        if (isEmptyDocument(uri) || isInsideFolders(fileOfPageUrl(uri), self->contentFolders)) {
            if (!newWindow) {
                self->noteLetThrough(uri);
                return FALSE;
            }
            // The app has one view: a page of its own asked for in a new window opens in this one.
            webkit_policy_decision_ignore(decision);
            webkit_web_view_load_uri(view, uri);
            return TRUE;
        }
        webkit_policy_decision_ignore(decision);
        const std::string refused = uri ? uri : "";
        // Only what a person asked for goes to the way out; a page that sends itself elsewhere on
        // its own (a timer, a frame's source) is stopped without asking anyone.
        if (!webkit_navigation_action_is_user_gesture(action)) {
            Log::warning("webview navigation refused: " + refused);
            return TRUE;
        }
        Log::info("webview navigation handed to the way out: " + refused);
        self->dispatch([refused](WebKitWebViewAdapter& me) {
            if (me.onNavigationRefused)
                me.onNavigationRefused(me, refused);
        });
        return TRUE;
    }

    static gboolean refuseDownload(WebKitResponsePolicyDecision* decision) {
        if (webkit_response_policy_decision_is_mime_type_supported(decision))
            return FALSE;
        WebKitURIRequest* request = webkit_response_policy_decision_get_request(decision);
        const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
        Log::warning(std::string("webview download refused: ") + (uri ? uri : ""));
        webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
        return TRUE;
    }

    // A link with a download attribute starts a download without asking for a response policy.
    static void downloadStarted(WebKitNetworkSession*, WebKitDownload* download, gpointer data) {
        auto* self = static_cast<WebKitWebViewAdapter*>(data);
        if (webkit_download_get_web_view(download) != self->m_view)
            return;
        WebKitURIRequest* request = webkit_download_get_request(download);
        const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
        Log::warning(std::string("webview download refused: ") + (uri ? uri : ""));
        webkit_download_cancel(download);
    }

    // The overlay asks where each of its children goes. A web view goes exactly to its frame: left to
    // itself the view takes its natural width and runs past the frame to the window's edge.
    static gboolean childPosition(GtkOverlay*, GtkWidget* child, GdkRectangle* allocation, gpointer data) {
        auto* self = static_cast<WebKitWebViewAdapter*>(data);
        if (child != GTK_WIDGET(self->m_view))
            return FALSE;
        allocation->x = self->m_frame.x;
        allocation->y = self->m_frame.y;
        allocation->width = std::max(1, self->m_frame.width);
        allocation->height = std::max(1, self->m_frame.height);
        return TRUE;
    }

    static gboolean keyPressed(GtkEventControllerKey*, guint keyval, guint, GdkModifierType, gpointer data) {
        if (keyval != GDK_KEY_Escape && keyval != GDK_KEY_Back)
            return FALSE;
        static_cast<WebKitWebViewAdapter*>(data)->requestClose();
        return TRUE;
    }
};

WebKitWebViewAdapter::WebKitWebViewAdapter(GtkOverlay* host, Dispatch dispatch,
                                           const std::shared_ptr<WebKitWarmView>& warm)
    : m_host(host),
      m_dispatch(std::move(dispatch)),
      m_view(warm ? warm->lend() : nullptr),
      m_self(std::make_shared<WebKitWebViewAdapter*>(this)) {
    const bool borrowed = m_view != nullptr;
    if (borrowed) {
        m_lender = warm;
        g_object_ref(m_view);
    } else {
        m_view = newHiddenWebView();
    }
    GtkWidget* widget = GTK_WIDGET(m_view);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(Signals::loadChanged), this);
    g_signal_connect(m_view, "load-failed", G_CALLBACK(Signals::loadFailed), this);
    g_signal_connect(m_view, "decide-policy", G_CALLBACK(Signals::decidePolicy), this);
    m_session = webkit_web_view_get_network_session(m_view);
    g_object_ref(m_session);
    g_signal_connect(m_session, "download-started", G_CALLBACK(Signals::downloadStarted), this);
    m_keys = gtk_event_controller_key_new();
    g_signal_connect(m_keys, "key-pressed", G_CALLBACK(Signals::keyPressed), this);
    gtk_widget_add_controller(widget, m_keys);
    if (m_host) {
        g_object_add_weak_pointer(G_OBJECT(m_host), reinterpret_cast<gpointer*>(&m_host));
        if (gtk_widget_get_parent(widget) != GTK_WIDGET(m_host))
            gtk_overlay_add_overlay(m_host, widget);
        g_signal_connect(m_host, "get-child-position", G_CALLBACK(Signals::childPosition), this);
    }
}

WebKitWebViewAdapter::~WebKitWebViewAdapter() {
    g_signal_handlers_disconnect_by_data(m_view, this);
    g_signal_handlers_disconnect_by_data(m_session, this);
    g_object_unref(m_session);
    GtkWidget* widget = GTK_WIDGET(m_view);
    gtk_widget_remove_controller(widget, m_keys);
    std::shared_ptr<WebKitWarmView> lender = m_lender.lock();
    if (lender)
        lender->giveBack(m_view);
    if (m_host) {
        g_signal_handlers_disconnect_by_data(m_host, this);
        if (!lender && gtk_widget_get_parent(widget) == GTK_WIDGET(m_host))
            gtk_overlay_remove_overlay(m_host, widget);
        g_object_remove_weak_pointer(G_OBJECT(m_host), reinterpret_cast<gpointer*>(&m_host));
    }
    g_object_unref(m_view);
}

GtkWidget* WebKitWebViewAdapter::widget() const {
    return GTK_WIDGET(m_view);
}

void WebKitWebViewAdapter::setAllowFileAccessFromFileURLs(bool allow) {
    WebKitSettings* settings = webkit_web_view_get_settings(m_view);
    webkit_settings_set_allow_file_access_from_file_urls(settings, allow);
}

void WebKitWebViewAdapter::setBouncesEnabled(bool) {
    // Desktop views do not over-scroll with a bounce; nothing to switch.
}

void WebKitWebViewAdapter::setBackgroundColor(WebViewColor color) {
    GdkRGBA rgba{color.r, color.g, color.b, color.a};
    webkit_web_view_set_background_color(m_view, &rgba);
}

void WebKitWebViewAdapter::applyFrame(ScreenRect frame) {
    m_frame = frame;
    // The overlay places the view at the frame (childPosition); it only needs to ask again.
    if (m_host)
        gtk_widget_queue_allocate(GTK_WIDGET(m_host));
}

void WebKitWebViewAdapter::setFrame(ScreenRect frame) {
    m_referenceRect = nullptr;
    applyFrame(frame);
}

void WebKitWebViewAdapter::setReferenceRect(std::function<std::optional<ScreenRect>()> provider) {
    m_referenceRect = std::move(provider);
    refreshFrame();
}

void WebKitWebViewAdapter::refreshFrame() {
    if (!m_referenceRect)
        return;
    if (std::optional<ScreenRect> rect = m_referenceRect())
        applyFrame(*rect);
}

void WebKitWebViewAdapter::load(const std::string& url, bool skipEncoding, const std::string&) {
    m_closed = false;
    m_ownLoad = loadableUrl(url, skipEncoding);
    // Readers' names hold blanks and other characters that a URL must carry escaped.
    webkit_web_view_load_uri(m_view, m_ownLoad.c_str());
}

void WebKitWebViewAdapter::show(const WebViewTransition& transition) {
    gtk_widget_set_visible(GTK_WIDGET(m_view), TRUE);
    gtk_widget_grab_focus(GTK_WIDGET(m_view));
    if (transition.completion)
        transition.completion();
}

void WebKitWebViewAdapter::hide(const WebViewTransition& transition) {
    GtkWidget* widget = GTK_WIDGET(m_view);
    const bool hadKeys = gtk_widget_is_focus(widget);
    gtk_widget_set_visible(widget, FALSE);
    // A hidden view keeps no keys: they go to the screen under it, where the question or popup
    // that the page stepped aside for is, instead of to nobody.
    if (hadKeys && m_host)
        if (GtkWidget* screen = gtk_overlay_get_child(m_host))
            gtk_widget_grab_focus(screen);
    if (transition.completion)
        transition.completion();
}

bool WebKitWebViewAdapter::isVisible() const {
    return gtk_widget_get_visible(GTK_WIDGET(m_view));
}

void WebKitWebViewAdapter::evaluateJavaScript(const std::string& script,
                                              std::function<void(const std::string&)> completion) {
    // The app's controls and panel scripts belong to its own pages, never to one that got in.
    if (!showsContentPage()) {
        const char* uri = webkit_web_view_get_uri(m_view);
        Log::warning(std::string("webview script not run in a page outside the app's folders: ") +
                     (uri ? uri : ""));
        return;
    }
    auto* pending = new ScriptResult{m_self, std::move(completion)};
    webkit_web_view_evaluate_javascript(m_view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, onScriptFinished, pending);
}

std::string WebKitWebViewAdapter::description() const {
    const char* uri = webkit_web_view_get_uri(m_view);
    return std::string("WebKitWebView(") + (uri ? uri : "") + ")";
}

void WebKitWebViewAdapter::requestClose() {
    if (m_closed)
        return;
    const bool allowed = onShouldClose ? onShouldClose(*this) : true;
    if (!allowed)
        return;
    m_closed = true;
    hide();
}

bool WebKitWebViewAdapter::showsContentPage() const {
    return isInsideFolders(fileOfPageUrl(webkit_web_view_get_uri(m_view)), contentFolders);
}

void WebKitWebViewAdapter::noteLetThrough(const char* uri) {
    if (uri && std::ranges::find(m_letThrough, uri) == m_letThrough.end())
        m_letThrough.emplace_back(uri);
}

bool WebKitWebViewAdapter::isOwnLoad(const char* uri) {
    if (m_ownLoad.empty() || !uri)
        return false;
    // The engine may write the URL it was given a little differently; the file it names decides.
    const bool own = m_ownLoad == uri ||
                     (!fileOfPageUrl(uri).empty() && fileOfPageUrl(uri) == fileOfPageUrl(m_ownLoad.c_str()));
    if (own)
        m_ownLoad.clear();
    return own;
}

void WebKitWebViewAdapter::takeMessage(const char* uri) {
    if (!showsContentPage()) {
        const char* page = webkit_web_view_get_uri(m_view);
        Log::warning(
            std::string("webview message dropped: the page that sent it is outside the app's folders: ") +
            (page ? page : ""));
        return;
    }
    if (std::optional<WebViewMessage> message = parseWebViewMessageUrl(uri))
        receiveMessage(*message);
}

void WebKitWebViewAdapter::receiveMessage(const WebViewMessage& message) {
    dispatch([message](WebKitWebViewAdapter& me) {
        if (me.onMessageReceived)
            me.onMessageReceived(me, message);
    });
}

void WebKitWebViewAdapter::dispatch(std::function<void(WebKitWebViewAdapter&)> event) {
    if (!m_dispatch) {
        event(*this);
        return;
    }
    std::weak_ptr<WebKitWebViewAdapter*> self = m_self;
    m_dispatch([self, event = std::move(event)] {
        if (auto alive = self.lock())
            event(**alive);
    });
}

}  // namespace wf
