#include <gtk/gtk.h>

#include <memory>

#include "engine/engine.h"
#include "engine/log.h"
#include "shell/app/app_context.h"
#include "shell/app/app_runs.h"
#include "shell/automation/script_driver.h"
#include "shell/gtk/desktop_window.h"
#include "shell/gtk/gtk_sound_player.h"
#include "shell/gtk/webkit_web_view_platform.h"
#include "shell/gtk/window_screenshot.h"

namespace wf {

int runWindowed(AppContext& ctx, std::vector<ScriptCommand> script, const std::function<bool()>& stop) {
    if (!gtk_init_check()) {
        Log::error("Window: no display to open a window on (run with --headless, or under xvfb-run)");
        return 2;
    }
    DesktopWindow window(*ctx.engine, *ctx.renderer, ctx.options.width, ctx.options.height);

    // The window's own adapters replace the logging stand-ins before the first screen is built.
    Engine* engine = ctx.engine.get();
    auto views = std::make_unique<WebKitWebViewPlatform>(
        window.overlay(), ctx.dataRoot, ctx.assetsRoot,
        [engine](std::function<void()> event) { engine->post(std::move(event)); });
    WebKitWebViewPlatform* webViews = views.get();
    ctx.webViews = std::move(views);
    ctx.sound = std::make_unique<GtkSoundPlayer>();
    ctx.appFacts->urlOpener = [&window](const std::string& url) {
        gtk_show_uri(window.window(), url.c_str(), GDK_CURRENT_TIME);
    };
    window.onResize = [&ctx, webViews](int width, int height) {
        ctx.appFacts->setScreenSize({width, height});
        webViews->refreshFrames();
    };

    if (!buildApp(ctx))
        return 2;

    std::unique_ptr<ScriptDriver> driver;
    if (!script.empty()) {
        ScriptDriver::Hooks hooks;
        hooks.screenshot = [&window](const std::filesystem::path& file) {
            return writeWidgetScreenshot(GTK_WIDGET(window.window()), file);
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
    while (!window.closed())
        g_main_context_iteration(nullptr, TRUE);
    // Views go before the window that holds them.
    ctx.webViews.reset();
    return status;
}

}  // namespace wf
