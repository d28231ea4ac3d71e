/*
 * Runs the app without a window and returns the process's exit status. The runtime is built on a
 * hand-driven clock and a fixed seed, the chosen scene is started, and a HeadlessLoop then steps
 * the engine, with a script driver if there are commands. The renderer serves twice: it measures
 * text for the runtime and draws the script's screenshots.
 */
#include <memory>

#include "engine/engine.h"
#include "engine/input/pointer_input.h"
#include "engine/input_field.h"
#include "engine/log.h"
#include "engine/time.h"
#include "shell/app/app_runs.h"
#include "shell/app/desktop_adapters.h"
#include "shell/app/desktop_runtime.h"
#include "shell/automation/script_driver.h"
#include "shell/headless/headless_loop.h"
#include "shell/headless/logging_web_view.h"
#include "shell/render/renderer.h"
#include "shell/render/screenshot.h"

namespace wf {

int runHeadless(const AppOptions& options, const RuntimeSetup& setup, std::vector<ScriptCommand> script,
                const std::function<bool()>& stop) {
    Renderer renderer;
    // A copy, because the caller's setup is const while the measurer, clock and seed belong to
    // this run mode.
    RuntimeSetup measured = setup;
    measured.textMeasurer = renderer.textMeasurer();
    // Real time moves only with the frames, and randomness repeats, so a run does the same thing
    // every time.
    auto clock = std::make_shared<ManualClock>();
    measured.clock = clock;
    measured.seed = 1;
    LoggingWebViewPlatform* webViews = nullptr;
    AppRuntime runtime(measured, [&](Engine& engine, const RuntimeSetup& s) {
        DesktopAppFacts* facts = nullptr;
        PlatformAdapters adapters = desktopAdapters(engine, s, options, facts);
        auto views = std::make_unique<LoggingWebViewPlatform>(engine, s.dataRoot, s.assetsRoot);
        // The adapters take ownership on the next line, so the plain pointer is kept here for the
        // script hooks. The hooks copy it after the start, by which time this callback has to have
        // run.
        webViews = views.get();
        adapters.webViews = std::move(views);
        return adapters;
    });
    if (const Result<> started = runtime.start(options.scene); !started) {
        Log::error("Start: " + started.error());
        return 2;
    }
    Engine& engine = runtime.engine();
    PointerInput input(engine);
    std::unique_ptr<ScriptDriver> driver;
    if (!script.empty()) {
        ScriptDriver::Hooks hooks;
        hooks.screenshot = [&](const std::filesystem::path& file) {
            return writeScreenshot(renderer, engine, options.width, options.height, file);
        };
        hooks.webViewMessage = [webViews](const std::string& url) {
            return webViews->deliverMessageUrl(url);
        };
        hooks.webViewBack = [webViews] { return webViews->backInOpenView(); };
        driver = std::make_unique<ScriptDriver>(engine, input, std::move(script), std::move(hooks));
    }
    // The loop gets the same clock object that the runtime was given through `measured`. Without a
    // script the driver is null.
    HeadlessLoop loop(engine, *clock);
    return loop.run(driver.get(), stop);
}

}  // namespace wf
