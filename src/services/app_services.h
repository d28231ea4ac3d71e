#pragma once

#include <memory>
#include <string>
#include <vector>

#include "catalogue/app_config.h"
#include "services/navigator.h"

namespace wf {

class AnalyticsEvents;
class AppFacts;
class BackgroundWork;
class HttpClient;
class ImageDecoder;
class NativeViewBridge;
class PictureLoader;
class Preferences;
class SoundPlayer;
class WebViewPlatform;
class ZipReader;

// Everything a screen is composed from: the settings, the two storage roots, every platform
// facility and the navigator. The program owns one (src/app/AppRuntime fills it) and hands the same
// one to every screen it builds; screens keep a pointer to it and read the settings through it,
// never a copy of their own, so a setting means the same thing on every screen. Nothing here is
// owned: the runtime keeps the adapters alive for longer than the engine whose behaviours use them.
// A null facility is one the run does not have (tests leave out what they do not exercise); each
// screen says what it does without it. How to add a screen: docs/architecture.md.
struct AppServices {
    explicit AppServices(const AppConfig& settings, Navigator& screens = noNavigation())
        : config(settings), navigator(screens) {}
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    const AppConfig& config;
    // Opens another screen: navigator.show("lessons").
    Navigator& navigator;
    std::string dataRoot;    // persistent, writable
    std::string assetsRoot;  // built-in, read-only
    // Folders searched in order for the interface pictures (badge_download.png, logo.png, ...).
    std::vector<std::string> pictureFolders;

    // Null: every request ends at once as a network error.
    HttpClient* http = nullptr;
    ZipReader* zip = nullptr;
    Preferences* preferences = nullptr;
    AppFacts* appFacts = nullptr;
    // Makes the web views; null where no page can be shown.
    WebViewPlatform* webViews = nullptr;
    NativeViewBridge* nativeViews = nullptr;
    const ImageDecoder* imageDecoder = nullptr;
    // Decodes covers away from the main thread; null: every cover shows its placeholder.
    PictureLoader* pictureLoader = nullptr;
    // Runs self-contained work (reading the catalogue) away from the main thread; null: the work
    // runs in the frame that asks for it.
    BackgroundWork* backgroundWork = nullptr;
    SoundPlayer* sound = nullptr;
    AnalyticsEvents* analytics = nullptr;
};

// A shared_ptr that does not own `p`, for the interfaces that take one (BaseUtilsMono's web
// services): the program's adapters outlive every screen.
template <typename T>
std::shared_ptr<T> borrowed(T* p) {
    return std::shared_ptr<T>(std::shared_ptr<T>(), p);
}

}  // namespace wf
