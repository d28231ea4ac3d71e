#pragma once

#include <memory>
#include <string>

#include "catalogue/app_config.h"

namespace wf {

class AppFacts;
class HttpClient;
class ImageDecoder;
class Preferences;
class WebViewPlatform;
class ZipReader;

// What the home screen is composed from. The pointers are not owned: the app keeps the adapters
// alive for longer than the engine whose behaviours use them.
struct HomeServices {
    AppConfig config;
    std::string dataRoot;    // persistent, writable
    std::string assetsRoot;  // built-in, read-only
    Preferences* preferences = nullptr;
    AppFacts* appFacts = nullptr;
    const ImageDecoder* imageDecoder = nullptr;
    std::shared_ptr<HttpClient> http;
    std::shared_ptr<ZipReader> zip;
    // Makes the reader web views; null where no page can be shown.
    WebViewPlatform* webViews = nullptr;
};

}  // namespace wf
