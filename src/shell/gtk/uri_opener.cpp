/*
 * Hands a URI to GTK's asynchronous opener, in one of two variants chosen by GTK version. The
 * callback runs after the function has returned, so it gets its own heap copy of the URI, which it
 * deletes after logging any failure.
 */
#include "shell/gtk/uri_opener.h"

#include <gtk/gtk.h>

#include "engine/log.h"

namespace wf {

namespace {

// Takes ownership of `error`; null, as the finish calls leave it on success, logs nothing.
void logFailure(const std::string& uri, GError* error) {
    if (!error)
        return;
    Log::warning("openUrl: nothing opened " + uri + ": " + error->message);
    g_error_free(error);
}

}  // namespace

#if GTK_CHECK_VERSION(4, 10, 0)

void openUriOnDesktop(GtkWindow* parent, const std::string& uri) {
    GtkUriLauncher* launcher = gtk_uri_launcher_new(uri.c_str());
    gtk_uri_launcher_launch(
        launcher, parent, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* uriCopy = static_cast<std::string*>(data);
            GError* error = nullptr;
            gtk_uri_launcher_launch_finish(GTK_URI_LAUNCHER(source), result, &error);
            logFailure(*uriCopy, error);
            delete uriCopy;
            // Drops the reference from gtk_uri_launcher_new(), held until the finish call is done
            // with the launcher.
            g_object_unref(source);
        },
        new std::string(uri));
}

#else

// GTK before 4.10 has no URI launcher; its asynchronous show-URI call is the same hand-over.
void openUriOnDesktop(GtkWindow* parent, const std::string& uri) {
    gtk_show_uri_full(
        parent, uri.c_str(), GDK_CURRENT_TIME, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* uriCopy = static_cast<std::string*>(data);
            GError* error = nullptr;
            // Here the source is the parent window, which the callback does not own and so does
            // not unref.
            gtk_show_uri_full_finish(GTK_WINDOW(source), result, &error);
            logFailure(*uriCopy, error);
            delete uriCopy;
        },
        new std::string(uri));
}

#endif

}  // namespace wf
