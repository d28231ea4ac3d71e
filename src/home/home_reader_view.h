#pragma once

#include <optional>
#include <string>

#include "engine/ref.h"
#include "engine/routine.h"
#include "services/app_services.h"
#include "viewer/reader_web_view.h"

namespace wf {

class UIIconsMenu;

// The reader web view as the home screen hosts it: the viewer (viewer/reader_web_view.h) opened
// and closed over the screen's parts as they are at that moment, and readied a while after the
// grid is up, so the tap on a reader pays nothing for it.
class HomeReaderView {
  public:
    // Its steps stall a frame each; this late they fall on a still screen, past the splash (about
    // 4 s) and the cells' entrances.
    static constexpr double WARM_READER_VIEW_AFTER_SECONDS = 6.0;

    // `services` outlives the screen (the program owns it).
    void configure(const AppServices& services);

    void Launch(UIIconsMenu& screen, const std::string& url, float aspectR,
                const std::optional<std::string>& readerId);
    void closeWebView(UIIconsMenu& screen);
    const ReaderWebView& viewer() const { return m_viewer; }
    // The open reader's page; empty while none is open.
    const Ref<WebViewObject>& page() const { return m_viewer.webView; }
    // Readies the web view the first reader will open in; a routine of the screen.
    Routine warmUp() const;

  private:
    // The parts of `screen` the viewer works with, as they are now.
    static ReaderViewHost hostOn(UIIconsMenu& screen);

    NotNull<const AppServices> m_services{noServices()};
    ReaderWebView m_viewer;
};

}  // namespace wf
