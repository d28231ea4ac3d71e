/*
 * Makes everything a run needs, in the order the parts depend on each other, and takes it down
 * again. prepareContext settles the configuration and the two folders first, because the adapters
 * are built from them, then makes the adapters, the engine, and last the web views and analytics,
 * which take the engine by reference. Its error returns all come before the first adapter is made,
 * leaving the context partly filled. buildApp uses the engine and the adapters' pointers, so it
 * has to come after a successful prepareContext.
 */
#include "shell/app/app_context.h"

#include <system_error>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "platform/curl_http_client.h"
#include "platform/image_decoder.h"
#include "platform/libzip_reader.h"
#include "platform/sqlite_preferences.h"
#include "platform/stb_image_decoder.h"
#include "platform/thread_background_work.h"
#include "platform/thread_pool_picture_loader.h"
#include "platform/web_view.h"
#include "shell/app/default_paths.h"
#include "shell/headless/logging_web_view.h"
#include "shell/render/renderer.h"

namespace wf {

// Defined here and not in the header, where most adapter classes are only declared: a unique_ptr
// needs the complete class to destroy what it holds.
AppContext::AppContext() = default;

AppContext::~AppContext() {
    // Behaviours may still hold web views and the like; the scene goes before what it uses.
    analytics.reset();
    webViews.reset();
    engine.reset();
}

Result<> prepareContext(AppContext& ctx, const AppOptions& options) {
    ctx.options = options;
    const std::filesystem::path exeDir = executableDir();

    std::filesystem::path configFile = options.configFile;
    if (configFile.empty())
        configFile = findDefaultConfig(exeDir);
    if (configFile.empty()) {
        Log::warning("Settings: no settings file beside the program, using the built-in defaults");
    } else {
        // A settings file that was found or named but does not load stops the start, while having
        // none at all just leaves the defaults in place.
        auto loaded = AppConfig::load(configFile.string());
        if (!loaded)
            return loaded.failure();
        ctx.config = *loaded;
        Log::info("Settings: " + configFile.string());
    }

    ctx.dataRoot = options.dataDir.empty() ? defaultDataDir() : std::filesystem::path(options.dataDir);
    std::error_code ec;
    // A folder that already exists is no error: ec stays clear and the start goes on.
    std::filesystem::create_directories(ctx.dataRoot, ec);
    if (ec || !std::filesystem::is_directory(ctx.dataRoot))
        return Error{"cannot make the data folder " + ctx.dataRoot.string() +
                     (ec ? ": " + ec.message() : "")};
    // Made absolute so that a later change of the working directory cannot move the storage.
    ctx.dataRoot = std::filesystem::absolute(ctx.dataRoot);

    ctx.assetsRoot =
        options.assetsDir.empty() ? findBuiltInAssets(exeDir) : std::filesystem::path(options.assetsDir);
    // Missing assets do not stop the start. The path is set to the place where they would be, so
    // that later code has a real path to work with and the log can name it.
    if (ctx.assetsRoot.empty()) {
        ctx.assetsRoot = exeDir / "assets";
        Log::warning("Assets: no built-in assets beside the program (looked for " + ctx.assetsRoot.string() +
                     ")");
    }
    ctx.assetsRoot = std::filesystem::absolute(ctx.assetsRoot);
    Log::info("Assets: " + ctx.assetsRoot.string());

    ctx.http = std::make_unique<CurlHttpClient>(
        CurlHttpClientOptions{.caFile = ctx.config.caFile,
                              .proxy = ctx.config.proxy,
                              .connectTimeoutSeconds = ctx.config.connectTimeoutSeconds,
                              .lowSpeedLimitBytesPerSecond = ctx.config.lowSpeedLimitBytesPerSecond,
                              .lowSpeedTimeSeconds = ctx.config.lowSpeedTimeSeconds});
    ctx.zip = std::make_unique<LibzipReader>();
    ctx.preferences = std::make_unique<SqlitePreferences>(ctx.dataRoot / "preferences.sqlite");
    ctx.imageDecoder = std::make_unique<StbImageDecoder>();
    // The loader is given the decoder by reference, so the decoder has to be made first.
    ctx.pictureLoader = std::make_unique<ThreadPoolPictureLoader>(*ctx.imageDecoder);
    // A scripted headless run steps its frames as fast as it can, so work done beside them would
    // end at a frame that depends on the machine's load; it reads its catalogue within the frame.
    if (!options.headless)
        ctx.backgroundWork = std::make_unique<ThreadBackgroundWork>();
    ctx.appFacts = std::make_unique<DesktopAppFacts>(ctx.config.applicationId, options.platform,
                                                     ScreenSize{options.width, options.height});
    ctx.sound = std::make_unique<LoggingSoundPlayer>();
    ctx.nativeViews = std::make_unique<LoggingNativeViewBridge>();
    ctx.renderer = std::make_unique<Renderer>();

    // Both stay empty for a window run. A headless run sets them, so that its time moves by hand
    // and its random numbers start from the same seed each time.
    std::shared_ptr<Clock> clock;
    std::optional<uint64_t> seed;
    if (options.headless) {
        ctx.manualClock = std::make_shared<ManualClock>();
        clock = ctx.manualClock;
        seed = 1;
    }
    // Spread work keeps each frame short in every mode, so its batches always run on the
    // machine's clock, also where the frames themselves run on a manual one.
    ctx.engine = std::make_unique<Engine>(clock, seed, std::make_shared<SteadyClock>());
    ctx.engine->setTextMeasurer(ctx.renderer->textMeasurer());
    ctx.engine->camera().setWindowSize(options.width, options.height);
    HttpClient* http = ctx.http.get();
    // The hook holds a plain pointer. It stays valid because http is declared before the engine in
    // AppContext and is therefore destroyed after it.
    ctx.engine->addPollHook([http] { http->poll(); });
    // Null in headless runs, which then get no such hook.
    if (BackgroundWork* background = ctx.backgroundWork.get())
        ctx.engine->addPollHook([background] { background->poll(); }, Engine::HookStage::FrameStart);
    ctx.webViews = std::make_unique<LoggingWebViewPlatform>(*ctx.engine, ctx.dataRoot, ctx.assetsRoot);
    ctx.analytics = std::make_unique<LoggingAnalyticsEvents>(*ctx.engine);
    Log::info(std::string("Wrenfold ") + ctx.appFacts->versionText() + " on " +
              std::string(appPlatformName(options.platform)) + (options.headless ? ", headless" : ""));
    return {};
}

}  // namespace wf
