#pragma once

#include <string>
#include <vector>

#include "catalogue/app_config.h"
#include "engine/not_null.h"
#include "platform/null_facilities.h"
#include "services/navigator.h"

namespace wf {

// Everything a screen is composed from: the settings, the two storage roots, every platform
// facility and the navigator. The program owns one (src/app/AppRuntime fills it) and hands the same
// one to every screen it builds; screens keep a reference to it and read the settings through it,
// never a copy of their own, so a setting means the same thing on every screen. The facilities are
// borrowed: the runtime keeps its adapters alive for longer than the engine whose behaviours use
// them. Every facility is always there: one the run does not give (a test leaves out what it does
// not exercise) is the null object of platform/null_facilities.h that these services hold, so no
// screen asks. How to add a screen: docs/architecture.md.
struct AppServices {
  private:
    // First, so that the facilities below can start out on them.
    NullFacilities m_absent;

  public:
    explicit AppServices(const AppConfig& settings, Navigator& screens = noNavigation())
        : config(settings), navigator(screens) {}
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    const AppConfig& config;
    // Opens another screen: navigator.show("lessons").
    Navigator& navigator;
    // Persistent and writable; empty only in services of no program (noServices), where nothing
    // may be read or written, since a relative name would land in the working folder.
    std::string dataRoot;
    std::string assetsRoot;  // built-in, read-only
    // Folders searched in order for the interface pictures (badge_download.png, logo.png, ...).
    std::vector<std::string> pictureFolders;

    // Absent: every request ends at once as a network error.
    NotNull<HttpClient> http{m_absent.http};
    NotNull<ZipReader> zip{m_absent.zip};
    // Absent: kept in memory for the run.
    NotNull<Preferences> preferences{m_absent.preferences};
    NotNull<AppFacts> appFacts{m_absent.appFacts};
    // Makes the web views; absent: no page can be shown.
    NotNull<WebViewPlatform> webViews{m_absent.webViews};
    NotNull<NativeViewBridge> nativeViews{m_absent.nativeViews};
    NotNull<const ImageDecoder> imageDecoder{m_absent.imageDecoder};
    // Decodes covers away from the main thread; absent: every cover shows its placeholder.
    NotNull<PictureLoader> pictureLoader{m_absent.pictureLoader};
    // Runs self-contained work (reading the catalogue) away from the main thread; absent: the work
    // runs in the frame that asks for it.
    NotNull<BackgroundWork> backgroundWork{m_absent.backgroundWork};
    NotNull<SoundPlayer> sound{m_absent.sound};
    NotNull<AnalyticsEvents> analytics{m_absent.analytics};
};

// The services of a behaviour that no program has configured (a test of one part alone): null
// facilities, no navigation and no data folder.
const AppServices& noServices();

}  // namespace wf
