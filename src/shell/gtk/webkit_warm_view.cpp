#include "shell/gtk/webkit_warm_view.h"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace wf {

namespace {

constexpr const char* EMPTY_PAGE = "about:blank";

}  // namespace

WebKitWebView* newHiddenWebView() {
    WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    g_object_ref_sink(view);
    GtkWidget* widget = GTK_WIDGET(view);
    // Filling the rectangle the overlay hands it; any other alignment shrinks it to its natural size.
    gtk_widget_set_halign(widget, GTK_ALIGN_FILL);
    gtk_widget_set_valign(widget, GTK_ALIGN_FILL);
    gtk_widget_set_visible(widget, FALSE);
    return view;
}

WebKitWarmView::WebKitWarmView(GtkOverlay* host) : m_host(host) {
    if (m_host)
        g_object_add_weak_pointer(G_OBJECT(m_host), reinterpret_cast<gpointer*>(&m_host));
}

WebKitWarmView::~WebKitWarmView() {
    if (m_view) {
        // A view still lent out stays where its borrower put it; the borrower takes it out.
        GtkWidget* widget = GTK_WIDGET(m_view);
        if (!m_lent && m_host && gtk_widget_get_parent(widget) == GTK_WIDGET(m_host))
            gtk_overlay_remove_overlay(m_host, widget);
        g_object_unref(m_view);
    }
    if (m_host)
        g_object_remove_weak_pointer(G_OBJECT(m_host), reinterpret_cast<gpointer*>(&m_host));
}

bool WebKitWarmView::prepare() {
    if (!m_host)
        return true;
    switch (m_next) {
        case Step::Context:
            // The views use the default context and session: made here, the view's own step is short.
            webkit_web_context_get_default();
            m_next = Step::Session;
            return false;
        case Step::Session:
            webkit_network_session_get_default();
            m_next = Step::View;
            return false;
        case Step::View: {
            m_view = newHiddenWebView();
            WebKitSettings* settings = webkit_web_view_get_settings(m_view);
            // A page left behind must not live on in a cache, where it could still play or be gone back to.
            webkit_settings_set_enable_page_cache(settings, FALSE);
            gtk_overlay_add_overlay(m_host, GTK_WIDGET(m_view));
            m_next = Step::Start;
            return false;
        }
        case Step::Start:
            // The web process starts with the first load.
            webkit_web_view_load_uri(m_view, EMPTY_PAGE);
            m_next = Step::Done;
            return true;
        case Step::Done:
            return true;
    }
    return true;
}

bool WebKitWarmView::ready() const {
    // Until the empty page has loaded, its events could still reach a borrower as its own.
    return m_next == Step::Done && !m_lent && m_host && !webkit_web_view_is_loading(m_view);
}

WebKitWebView* WebKitWarmView::lend() {
    if (!ready())
        return nullptr;
    m_lent = true;
    return m_view;
}

void WebKitWarmView::giveBack(WebKitWebView* view) {
    if (view != m_view || !m_lent)
        return;
    m_lent = false;
    gtk_widget_set_visible(GTK_WIDGET(m_view), FALSE);
    webkit_settings_set_allow_file_access_from_file_urls(webkit_web_view_get_settings(m_view), FALSE);
    webkit_web_view_load_uri(m_view, EMPTY_PAGE);
}

}  // namespace wf
