#pragma once

#include <memory>

#include "platform/analytics_events.h"
#include "platform/app_facts.h"
#include "platform/background_work.h"
#include "platform/http_client.h"
#include "platform/image_decoder.h"
#include "platform/native_view_bridge.h"
#include "platform/picture_loader.h"
#include "platform/preferences.h"
#include "platform/sound.h"
#include "platform/web_view.h"
#include "platform/zip_reader.h"

namespace wf {

// What a shell hands the runtime: one adapter per platform facility, each made once by the shell
// and owned by the runtime from then on. A shell that needs to speak to one of its own adapters
// later (the window's web views, its URL opener) keeps a plain pointer to it before handing it
// over. One left empty is the facility's null object (platform/null_facilities.h). The picture loader may use
// the image decoder, so the decoder is declared (and outlives it) first.
struct PlatformAdapters {
    std::unique_ptr<HttpClient> http;
    std::unique_ptr<ZipReader> zip;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<ImageDecoder> imageDecoder;
    std::unique_ptr<PictureLoader> pictureLoader;
    // Empty: self-contained work (reading the catalogue) runs in the frame that asks for it, which
    // scripted headless runs want so that their frames do the same thing on every machine.
    std::unique_ptr<BackgroundWork> backgroundWork;
    std::unique_ptr<AppFacts> appFacts;
    std::unique_ptr<SoundPlayer> sound;
    std::unique_ptr<NativeViewBridge> nativeViews;
    std::unique_ptr<WebViewPlatform> webViews;
    std::unique_ptr<AnalyticsEvents> analytics;
};

}  // namespace wf
