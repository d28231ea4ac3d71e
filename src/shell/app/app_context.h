#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "catalogue/app_config.h"
#include "engine/result.h"
#include "engine/time.h"
#include "services/app_services.h"
#include "shell/app/app_options.h"
#include "shell/app/desktop_adapters.h"

namespace wf {

class Engine;
class HttpClient;
class ImageDecoder;
class BackgroundWork;
class ThreadPoolPictureLoader;
class Preferences;
class Renderer;
class WebViewPlatform;
class ZipReader;

// Everything a screen is composed from: the engine, the settings, the platform adapters and the
// two storage roots. Members are destroyed in reverse order, so the engine (whose behaviours hold
// pointers to the adapters) goes first and the renderer (the engine's text measurer) after it.
struct AppContext {
    AppOptions options;
    AppConfig config;
    std::filesystem::path dataRoot;    // persistent, writable
    std::filesystem::path assetsRoot;  // built-in, read-only

    std::unique_ptr<HttpClient> http;
    std::unique_ptr<ZipReader> zip;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<ImageDecoder> imageDecoder;
    std::unique_ptr<ThreadPoolPictureLoader> pictureLoader;
    std::unique_ptr<BackgroundWork> backgroundWork;
    std::unique_ptr<DesktopAppFacts> appFacts;
    std::unique_ptr<SoundPlayer> sound;
    std::unique_ptr<NativeViewBridge> nativeViews;
    std::unique_ptr<Renderer> renderer;
    // Set for headless runs, which move real time by hand.
    std::shared_ptr<ManualClock> manualClock;
    std::unique_ptr<Engine> engine;
    // Made after the engine because they post their events to it, so they go before it.
    std::unique_ptr<WebViewPlatform> webViews;
    std::unique_ptr<AnalyticsEvents> analytics;
    // The one set of services every screen of the run is built from; filled by buildApp, once the
    // run mode has put its adapters in place.
    AppServices services{config};

    AppContext();
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;
};

// Settings, folders and adapters for `options`. Headless runs get a manual clock, a fixed random
// seed and the logging web view. Returns an error text (a settings file that does not load, a data
// folder that cannot be made).
Result<> prepareContext(AppContext& ctx, const AppOptions& options);

// Fills the services from the context and builds the screen the options name (home by default).
// False, logged, when no screen has that name.
bool buildApp(AppContext& ctx);

}  // namespace wf
