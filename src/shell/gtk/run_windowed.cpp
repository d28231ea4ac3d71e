#include <gtk/gtk.h>

#include <memory>

#include "engine/engine.h"
#include "engine/log.h"
#include "shell/app/app_runs.h"
#include "shell/app/default_paths.h"
#include "shell/app/desktop_adapters.h"
#include "shell/app/desktop_runtime.h"
#include "shell/app/sound_output.h"
#include "shell/automation/script_driver.h"
#include "shell/gtk/desktop_application.h"
#include "shell/gtk/desktop_window.h"
#include "shell/gtk/gtk_sound_player.h"
#include "shell/gtk/lazy_web_views.h"
#include "shell/gtk/uri_opener.h"
#include "shell/gtk/window_screenshot.h"
#include "shell/render/renderer.h"
#include "shell/window/window_state.h"

namespace wf {

namespace {

// A start by hand, on the user's own data folder, is the one instance; automation runs and runs on
// a folder of their own (tests, the demo) never hand over to another instance, nor take one over.
bool startsAsTheOneInstance(const AppOptions& options) {
    return options.scriptFile.empty() && options.dataDir.empty();
}

// The screen the window opens on; empty when the display lists none.
ScreenSize firstMonitorSize() {
    GListModel* monitors = gdk_display_get_monitors(gdk_display_get_default());
    if (g_list_model_get_n_items(monitors) == 0)
        return {};
    auto* monitor = static_cast<GdkMonitor*>(g_list_model_get_item(monitors, 0));
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    g_object_unref(monitor);
    return {area.width, area.height};
}

// The size last closed with, unless --size asks for another, always fitted to the screen.
WindowState openingState(const AppOptions& options, Preferences& preferences, ScreenSize screen) {
    WindowState wanted{options.width, options.height, false};
    if (!options.sizeGiven)
        wanted = loadWindowState(preferences).value_or(wanted);
    return clampWindowState(wanted, screen);
}

// A session names its bus in the environment or by the socket in the user's runtime folder. When
// neither does, GLib would fork dbus-launch to start a bus of its own, which costs a start tens of
// milliseconds and gives a bus no screen reader listens on.
bool sessionNamesABus() {
    if (const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return true;
    gchar* socket = g_build_filename(g_get_user_runtime_dir(), "bus", nullptr);
    const bool found = g_file_test(socket, G_FILE_TEST_EXISTS);
    g_free(socket);
    return found;
}

// Whether a session bus can be had: one is named, or dbus-launch can start one for the display.
bool sessionBusReachable() {
    if (sessionNamesABus())
        return true;
    gchar* launcher = g_find_program_in_path("dbus-launch");
    const bool found = launcher != nullptr;
    g_free(launcher);
    return found;
}

// Screen readers reach the window over the session bus. Without one GTK would warn at every start,
// so it is told not to try, and the log says once what that means.
void leaveAccessibilityOffWithoutABus() {
    if (!sessionNamesABus()) {
        Log::info(
            "Accessibility: no session bus, so screen readers cannot reach the window: the session "
            "names none");
        g_setenv("GTK_A11Y", "none", FALSE);
        return;
    }
    GError* error = nullptr;
    if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error)) {
        g_object_unref(bus);
        return;
    }
    Log::info(std::string("Accessibility: no session bus, so screen readers cannot reach the window: ") +
              error->message);
    g_error_free(error);
    g_setenv("GTK_A11Y", "none", FALSE);
}

std::string sizeText(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

int runWindowed(const AppOptions& options, const RuntimeSetup& setup, std::vector<ScriptCommand> script,
                const std::function<bool()>& stop) {
    leaveAccessibilityOffWithoutABus();
    if (!gtk_init_check()) {
        Log::error("Window: no display to open a window on (run with --headless, or under xvfb-run)");
        return 2;
    }
    DesktopApplication application(startsAsTheOneInstance(options), options.sceneGiven ? options.scene : "",
                                   sessionBusReachable());
    if (application.handedOver()) {
        Log::info("Wrenfold: already open; its window was brought to the front");
        return 0;
    }
    const ScreenSize screen = firstMonitorSize();
    WindowState opening;
    // Declared before the runtime, so the views (which live in the window) and the engine go first.
    Renderer renderer;
    std::unique_ptr<DesktopWindow> window;
    DesktopAppFacts* facts = nullptr;
    LazyWebViews* webViews = nullptr;
    RuntimeSetup measured = setup;
    measured.textMeasurer = renderer.textMeasurer();
    // The window shows the engine's frames and holds the web views, so it is made with the
    // adapters, against the runtime's engine.
    AppRuntime runtime(measured, [&](Engine& engine, const RuntimeSetup& s) {
        PlatformAdapters adapters = desktopAdapters(engine, s, options, facts);
        opening = openingState(options, *adapters.preferences, screen);
        window = std::make_unique<DesktopWindow>(engine, renderer, opening.width, opening.height);
        auto views = std::make_unique<LazyWebViews>(
            findModule(executableDir(), "wrenfold-webkit.so"),
            DesktopWebViewsSetup{window->overlay(), s.dataRoot, s.assetsRoot,
                                 [&engine](std::function<void()> event) { engine.post(std::move(event)); }});
        webViews = views.get();
        adapters.webViews = std::move(views);
        if (const Result<> output = checkSoundOutput(SoundOutputPlaces::ofThisMachine()); output)
            adapters.sound = std::make_unique<GtkSoundPlayer>();
        else
            Log::info("Sound: " + output.error() + ", so sounds are not played");
        return adapters;
    });
    if (opening.maximized)
        gtk_window_maximize(window->window());
    application.adopt(window->window());
    application.onShowScreen = [&runtime](const std::string& screen) { runtime.navigator().show(screen); };
    Preferences& preferences = *runtime.adapters().preferences;
    window->beforeClose = [&preferences, &window] {
        if (Result<> saved = saveWindowState(preferences, window->state()); !saved)
            Log::warning("The window opens at its default size next time: " + saved.error());
    };
    facts->urlOpener = [&window](const std::string& url) { openUriOnDesktop(window->window(), url); };
    window->onResize = [facts, webViews](int width, int height, int pixelScale) {
        facts->setScreenSize({width, height, pixelScale});
        webViews->refreshFrames();
    };

    std::unique_ptr<FrameStats> frameStats;
    if (!options.frameStatsFile.empty()) {
        Result<std::unique_ptr<FrameStats>> opened = FrameStats::open(options.frameStatsFile);
        if (!opened) {
            Log::error("Frame stats: " + opened.error());
            return 2;
        }
        frameStats = std::move(opened).value();
        window->frameStats = frameStats.get();
    }

    if (const Result<> started = runtime.start(options.scene); !started) {
        Log::error("Start: " + started.error());
        return 2;
    }

    std::unique_ptr<ScriptDriver> driver;
    if (!script.empty()) {
        ScriptDriver::Hooks hooks;
        hooks.screenshot = [&window](const std::filesystem::path& file) {
            return writeWidgetScreenshot(GTK_WIDGET(window->window()), file);
        };
        hooks.webViewMessage = [webViews](const std::string& url) {
            return webViews->deliverMessageUrl(url);
        };
        hooks.webViewClick = [webViews](const std::string& selector) {
            return webViews->clickInOpenView(selector);
        };
        hooks.webViewBack = [webViews] { return webViews->backInOpenView(); };
        driver = std::make_unique<ScriptDriver>(runtime.engine(), window->input(), std::move(script),
                                                std::move(hooks));
        driver->quitAtEnd = false;
    }

    int status = 0;
    window->beforeTick = [&] {
        if (stop()) {
            window->close();
            return;
        }
        if (!driver)
            return;
        driver->step();
        if (driver->finished()) {
            status = driver->exitStatus();
            window->close();
        }
    };
    window->present();
    Log::info("Window: " + sizeText(opening.width, opening.height) +
              (opening.maximized ? ", maximised" : "") + " on a " + sizeText(screen.width, screen.height) +
              " screen");
    while (!window->closed())
        g_main_context_iteration(nullptr, TRUE);
    window->frameStats = nullptr;
    return status;
}

}  // namespace wf
