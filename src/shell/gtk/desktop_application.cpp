#include "shell/gtk/desktop_application.h"

#include <gtk/gtk.h>

#include <string>

#include "engine/log.h"

namespace wf {

namespace {

// The application action a second start asks the running window to run, with a screen's name.
constexpr const char* SHOW_SCREEN_ACTION = "show-screen";

}  // namespace

DesktopApplication::DesktopApplication(bool unique, const std::string& screen, bool busReachable) {
    m_app =
        gtk_application_new(WF_DESKTOP_ID, unique ? G_APPLICATION_DEFAULT_FLAGS : G_APPLICATION_NON_UNIQUE);
    g_signal_connect(m_app, "activate", G_CALLBACK(onActivate), this);
    GSimpleAction* showScreen = g_simple_action_new(SHOW_SCREEN_ACTION, G_VARIANT_TYPE_STRING);
    g_signal_connect(showScreen, "activate", G_CALLBACK(onShowScreenAction), this);
    g_action_map_add_action(G_ACTION_MAP(m_app), G_ACTION(showScreen));
    g_object_unref(showScreen);
    GError* error = nullptr;
    // Registering looks for the session bus again; without one GIO would search the PATH for
    // dbus-launch and start it, only to learn what is known already. It is told there is none.
    // The application still registers, as GIO does without a bus: every start runs on its own.
    if (!busReachable)
        g_setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", TRUE);
    const bool registered = g_application_register(G_APPLICATION(m_app), nullptr, &error);
    if (!busReachable)
        g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!registered) {
        Log::info(std::string("Window: not registered on the session bus (") + error->message +
                  "), so a second start opens a window of its own");
        g_error_free(error);
        return;
    }
    if (!g_application_get_is_remote(G_APPLICATION(m_app)))
        return;
    if (screen.empty())
        g_application_activate(G_APPLICATION(m_app));
    else
        g_action_group_activate_action(G_ACTION_GROUP(m_app), SHOW_SCREEN_ACTION,
                                       g_variant_new_string(screen.c_str()));
    // The request goes out before this process ends.
    if (GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(m_app)))
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    m_handedOver = true;
}

DesktopApplication::~DesktopApplication() {
    g_signal_handlers_disconnect_by_data(m_app, this);
    g_object_unref(m_app);
}

void DesktopApplication::adopt(GtkWindow* window) {
    m_window = window;
    gtk_window_set_application(window, m_app);
}

void DesktopApplication::onActivate(GtkApplication*, void* data) {
    auto* self = static_cast<DesktopApplication*>(data);
    if (!self->m_window)
        return;
    Log::info("Window: brought to the front for a second start");
    gtk_window_present(self->m_window);
}

void DesktopApplication::onShowScreenAction(GSimpleAction*, GVariant* screen, void* data) {
    auto* self = static_cast<DesktopApplication*>(data);
    if (!self->m_window)
        return;
    const std::string name = g_variant_get_string(screen, nullptr);
    Log::info("Window: another start asks for the screen " + name);
    // A name no screen has is refused by the navigator, logged, and the screen stays.
    if (self->onShowScreen)
        self->onShowScreen(name);
    gtk_window_present(self->m_window);
}

}  // namespace wf
