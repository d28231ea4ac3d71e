/*
 * Turns the command line into what a desktop run is built from, in two steps. prepareRuntimeSetup
 * settles the configuration, the data, assets and picture folders and the window size, and can end
 * the start with an error text. desktopAdapters then builds the platform services from that setup
 * and the same options, so the setup has to be complete first. Headless runs get a different HTTP
 * loading mode and no background worker.
 */
#include "shell/app/desktop_runtime.h"

#include <system_error>

#include "engine/log.h"
#include "platform/libzip_reader.h"
#include "platform/module_http_client.h"
#include "platform/sqlite_preferences.h"
#include "platform/stb_image_decoder.h"
#include "platform/thread_background_work.h"
#include "platform/thread_pool_picture_loader.h"
#include "shell/app/default_paths.h"
#include "shell/app/desktop_adapters.h"
#include "shell/app/settings_layers.h"

namespace wf {

Result<RuntimeSetup> prepareRuntimeSetup(const AppOptions& options) {
    RuntimeSetup setup;
    const std::filesystem::path exeDir = executableDir();

    // The configuration is read before any folder is made, so a settings file that fails to load
    // leaves no new data folder behind.
    Result<AppConfig> config = loadSettingsLayers(settingsLayers(exeDir, options.configFile));
    if (!config)
        return config.failure();
    setup.config = std::move(*config);

    setup.dataRoot = options.dataDir.empty() ? defaultDataDir() : std::filesystem::path(options.dataDir);
    std::error_code ec;
    std::filesystem::create_directories(setup.dataRoot, ec);
    // The second test covers a path that gave no error code and yet is not a folder; the message
    // then ends without a reason. An existing folder is no error to create_directories, so
    // repeated starts pass.
    if (ec || !std::filesystem::is_directory(setup.dataRoot))
        return Error{"cannot make the data folder " + setup.dataRoot.string() +
                     (ec ? ": " + ec.message() : "")};
    // Made absolute so that a relative path keeps its meaning if the working directory changes
    // later.
    setup.dataRoot = std::filesystem::absolute(setup.dataRoot);

    setup.assetsRoot =
        options.assetsDir.empty() ? findBuiltInAssets(exeDir) : std::filesystem::path(options.assetsDir);
    // Finding no assets is a warning, not an error. The run goes on with the path beside the
    // program, so the joins below never start from an empty path. A folder given in the options is
    // not checked here.
    if (setup.assetsRoot.empty()) {
        setup.assetsRoot = exeDir / "assets";
        Log::warning("Assets: no built-in assets beside the program (looked for " +
                     setup.assetsRoot.string() + ")");
    }
    setup.assetsRoot = std::filesystem::absolute(setup.assetsRoot);
    Log::info("Assets: " + setup.assetsRoot.string());

    // The interface pictures: beside the built-in assets once installed, in the art folder of the
    // build tree while developing.
    setup.pictureFolders = {(setup.assetsRoot / "images").string(), (exeDir / "art" / "ui").string(),
                            (exeDir / ".." / "share" / "wrenfold" / "art" / "ui").string()};
    setup.windowWidth = options.width;
    setup.windowHeight = options.height;
    return setup;
}

PlatformAdapters desktopAdapters(Engine& engine, const RuntimeSetup& setup, const AppOptions& options,
                                 DesktopAppFacts*& facts) {
    const AppConfig& config = setup.config;
    PlatformAdapters a;
    a.http = std::make_unique<ModuleHttpClient>(
        findModule(executableDir(), "wrenfold-http.so"),
        CurlHttpClientOptions{.caFile = config.caFile,
                              .proxy = config.proxy,
                              .connectTimeoutSeconds = config.connectTimeoutSeconds,
                              .lowSpeedLimitBytesPerSecond = config.lowSpeedLimitBytesPerSecond,
                              .lowSpeedTimeSeconds = config.lowSpeedTimeSeconds},
        options.headless ? ModuleHttpClient::Loading::InThePoll : ModuleHttpClient::Loading::BesideTheFrames);
    a.zip = std::make_unique<LibzipReader>();
    a.preferences = std::make_unique<SqlitePreferences>(setup.dataRoot / "preferences.sqlite");
    a.imageDecoder = std::make_unique<StbImageDecoder>();
    // The loader is built on the decoder, so the decoder must be assigned first. Returning `a`
    // moves only the owning pointers; the decoder stays at its address.
    a.pictureLoader = std::make_unique<ThreadPoolPictureLoader>(*a.imageDecoder);
    // A scripted headless run steps its frames as fast as it can, so work done beside them would
    // end at a frame that depends on the machine's load; it reads its catalogue within the frame.
    if (!options.headless)
        a.backgroundWork = std::make_unique<ThreadBackgroundWork>();
    auto appFacts = std::make_unique<DesktopAppFacts>(config.applicationId, options.platform,
                                                      ScreenSize{options.width, options.height});
    // Taken before the move, which leaves appFacts null. The caller's pointer does not own the
    // object and is good only while the adapters keep it alive.
    facts = appFacts.get();
    a.appFacts = std::move(appFacts);
    a.sound = std::make_unique<LoggingSoundPlayer>();
    a.nativeViews = std::make_unique<LoggingNativeViewBridge>();
    a.analytics = std::make_unique<LoggingAnalyticsEvents>(engine);
    Log::info(std::string("Wrenfold ") + facts->versionText() + " on " +
              std::string(appPlatformName(options.platform)) + (options.headless ? ", headless" : ""));
    return a;
}

}  // namespace wf
