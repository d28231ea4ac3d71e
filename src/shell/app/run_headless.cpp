#include <memory>

#include "engine/engine.h"
#include "engine/input_field.h"
#include "engine/time.h"
#include "shell/app/app_context.h"
#include "shell/app/app_runs.h"
#include "shell/automation/script_driver.h"
#include "shell/headless/headless_loop.h"
#include "shell/headless/logging_web_view.h"
#include "shell/input/pointer_input.h"
#include "shell/render/screenshot.h"

namespace wf {

int runHeadless(AppContext& ctx, std::vector<ScriptCommand> script, const std::function<bool()>& stop) {
    if (!buildApp(ctx))
        return 2;
    PointerInput input(*ctx.engine);
    std::unique_ptr<ScriptDriver> driver;
    if (!script.empty()) {
        ScriptDriver::Hooks hooks;
        hooks.screenshot = [&ctx](const std::filesystem::path& file) {
            return writeScreenshot(*ctx.renderer, *ctx.engine, ctx.options.width, ctx.options.height, file);
        };
        hooks.webViewMessage = [&ctx](const std::string& url) -> Result<> {
            auto* views = dynamic_cast<LoggingWebViewPlatform*>(ctx.webViews.get());
            return views ? views->deliverMessageUrl(url) : Error{"this run has no logging web view"};
        };
        hooks.webViewBack = [&ctx]() -> Result<> {
            auto* views = dynamic_cast<LoggingWebViewPlatform*>(ctx.webViews.get());
            return views ? views->backInOpenView() : Error{"this run has no logging web view"};
        };
        driver = std::make_unique<ScriptDriver>(*ctx.engine, input, std::move(script), std::move(hooks));
    }
    HeadlessLoop loop(*ctx.engine, *ctx.manualClock);
    return loop.run(driver.get(), stop);
}

}  // namespace wf
