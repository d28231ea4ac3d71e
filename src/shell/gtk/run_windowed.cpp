#include <gtk/gtk.h>

#include <memory>

#include "engine/engine.h"
#include "engine/log.h"
#include "shell/app/app_context.h"
#include "shell/app/app_runs.h"
#include "shell/app/sound_output.h"
#include "shell/automation/script_driver.h"
#include "shell/gtk/desktop_application.h"
#include "shell/gtk/desktop_window.h"
#include "shell/gtk/gtk_sound_player.h"
#include "shell/gtk/uri_opener.h"
#include "shell/gtk/webkit_web_view_platform.h"
#include "shell/gtk/window_screenshot.h"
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
WindowState openingState(const AppContext& ctx, ScreenSize screen) {
    WindowState wanted{ctx.options.width, ctx.options.height, false};
    if (!ctx.options.sizeGiven)
        wanted = loadWindowState(*ctx.preferences).value_or(wanted);
    return clampWindowState(wanted, screen);
}

// Screen readers reach the window over the session bus. Without one GTK would warn at every start,
// so it is told not to try, and the log says once what that means.
void leaveAccessibilityOffWithoutABus() {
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

int runWindowed(AppContext& ctx, std::vector<ScriptCommand> script, const std::function<bool()>& stop) {
    leaveAccessibilityOffWithoutABus();
    if (!gtk_init_check()) {
        Log::error("Window: no display to open a window on (run with --headless, or under xvfb-run)");
        return 2;
    }
    DesktopApplication application(startsAsTheOneInstance(ctx.options));
    if (application.handedOver()) {
        Log::info("Wrenfold: already open; its window was brought to the front");
        return 0;
    }
    const ScreenSize screen = firstMonitorSize();
    const WindowState opening = openingState(ctx, screen);
    DesktopWindow window(*ctx.engine, *ctx.renderer, opening.width, opening.height);
    if (opening.maximized)
        gtk_window_maximize(window.window());
    application.adopt(window.window());
    window.beforeClose = [&ctx, &window] { saveWindowState(*ctx.preferences, window.state()); };

    // The window's own adapters replace the logging stand-ins before the first screen is built.
    Engine* engine = ctx.engine.get();
    auto views = std::make_unique<WebKitWebViewPlatform>(
        window.overlay(), ctx.dataRoot, ctx.assetsRoot,
        [engine](std::function<void()> event) { engine->post(std::move(event)); });
    WebKitWebViewPlatform* webViews = views.get();
    ctx.webViews = std::move(views);
    if (const Result<> output = checkSoundOutput(SoundOutputPlaces::ofThisMachine()); output)
        ctx.sound = std::make_unique<GtkSoundPlayer>();
    else
        Log::info("Sound: " + output.error() + ", so sounds are not played");
    ctx.appFacts->urlOpener = [&window](const std::string& url) { openUriOnDesktop(window.window(), url); };
    window.onResize = [&ctx, webViews](int width, int height) {
        ctx.appFacts->setScreenSize({width, height});
        webViews->refreshFrames();
    };

    std::unique_ptr<FrameStats> frameStats;
    if (!ctx.options.frameStatsFile.empty()) {
        Result<std::unique_ptr<FrameStats>> opened = FrameStats::open(ctx.options.frameStatsFile);
        if (!opened) {
            Log::error("Frame stats: " + opened.error());
            return 2;
        }
        frameStats = std::move(opened).value();
        window.frameStats = frameStats.get();
    }

    if (!buildApp(ctx))
        return 2;

    std::unique_ptr<ScriptDriver> driver;
    if (!script.empty()) {
        ScriptDriver::Hooks hooks;
        hooks.screenshot = [&window](const std::filesystem::path& file) -> Result<> {
            Result<> taken = writeWidgetScreenshot(GTK_WIDGET(window.window()), file);
            // The driver then waits for the next drawn frame and asks again.
            if (!taken && taken.error() == NOTHING_DRAWN)
                return Error{std::string(ScriptDriver::NOTHING_DRAWN_YET)};
            return taken;
        };
        hooks.webViewMessage = [webViews](const std::string& url) {
            return webViews->deliverMessageUrl(url);
        };
        hooks.webViewClick = [webViews](const std::string& selector) {
            return webViews->clickInOpenView(selector);
        };
        hooks.webViewBack = [webViews] { return webViews->backInOpenView(); };
        driver =
            std::make_unique<ScriptDriver>(*ctx.engine, window.input(), std::move(script), std::move(hooks));
        driver->quitAtEnd = false;
    }

    int status = 0;
    window.beforeTick = [&] {
        if (stop()) {
            window.close();
            return;
        }
        if (!driver)
            return;
        driver->step();
        if (driver->finished()) {
            status = driver->exitStatus();
            window.close();
        }
    };
    window.present();
    Log::info("Window: " + sizeText(opening.width, opening.height) +
              (opening.maximized ? ", maximised" : "") + " on a " + sizeText(screen.width, screen.height) +
              " screen");
    while (!window.closed())
        g_main_context_iteration(nullptr, TRUE);
    // Views go before the window that holds them.
    ctx.webViews.reset();
    window.frameStats = nullptr;
    return status;
}

}  // namespace wf
