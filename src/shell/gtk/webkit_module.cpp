// The entry point of the WebKit module, the one symbol the program looks up in it. Everything
// else the module uses of the app (the log, the URL and script helpers) it takes from the program
// that loaded it, which exports them (src/shell/CMakeLists.txt).
#include "shell/gtk/desktop_web_views.h"
#include "shell/gtk/webkit_web_view_platform.h"

extern "C" __attribute__((visibility("default"))) wf::DesktopWebViews* wf_make_desktop_web_views(
    const wf::DesktopWebViewsSetup& setup) {
    return new wf::WebKitWebViewPlatform(setup.host, setup.persistentDataRoot, setup.assetsRoot,
                                         setup.dispatch);
}

// The program looks the entry point up by this type: a change to one side must break the build.
static_assert(std::is_same_v<decltype(&wf_make_desktop_web_views), wf::MakeDesktopWebViews>);
