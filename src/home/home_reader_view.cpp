#include "home/home_reader_view.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "home/ui_icons_menu.h"
#include "home/ui_icons_menu_tabs.h"
#include "platform/web_view.h"
#include "widgets/ui_loading.h"
#include "widgets/ui_popup.h"

namespace wf {

void HomeReaderView::configure(const AppServices& services) {
    m_services = services;
    m_viewer.configure(services);
}

ReaderViewHost HomeReaderView::hostOn(UIIconsMenu& screen) {
    const HomeScreenParts& parts = screen.parts();
    ReaderViewHost host;
    host.owner = &screen;
    host.loadingOverlay = parts.loadingScreen.get();
    host.catalogue = screen.catalogue();
    host.popupPanel = parts.popup.get();
    host.m_ViewBase = parts.viewBase;
    host.menuTabs = parts.menuTabs ? parts.menuTabs->gameObject() : nullptr;
    host.leftPanel = parts.leftPanel;
    // Called only while the screen is alive: the viewer checks `owner` first. Each asks for the
    // links anew, so the page they set aside is the one open then.
    host.onPrivacyPolicyClicked = [&screen](bool showPrompt) {
        screen.links().onPrivacyPolicyClicked(showPrompt);
    };
    host.guardExit = [&screen](const std::string& purpose, Callback goOut, Callback onDeclined) {
        screen.links().guardExit(purpose, std::move(goOut), std::move(onDeclined));
    };
    host.openOutside = [&screen](const std::string& url) { screen.links().askToOpenFromPage(url); };
    return host;
}

void HomeReaderView::Launch(UIIconsMenu& screen, const std::string& url, float aspectR,
                            const std::optional<std::string>& readerId) {
    m_viewer.Launch(hostOn(screen), url, aspectR, readerId);
}

void HomeReaderView::closeWebView(UIIconsMenu& screen) {
    m_viewer.closeWebView(hostOn(screen));
}

Routine HomeReaderView::warmUp() const {
    co_await waitRealtime(WARM_READER_VIEW_AFTER_SECONDS);
    while (!m_services->webViews->warmUp())
        co_await nextFrame();
    // Scripted runs that measure the tap on a reader wait for this line.
    Log::info("webview warmed up");
}

}  // namespace wf
