// The home screen's entry points to the reader viewer (viewer/reader_web_view.h).

#include "engine/game_object.h"
#include "home/ui_icons_menu.h"
#include "home/ui_icons_menu_tabs.h"
#include "widgets/ui_popup.h"

namespace wf {

ReaderViewHost UIIconsMenu::readerViewHost() {
    ReaderViewHost host;
    host.owner = this;
    host.apiURL = m_services->config.apiURL;
    host.readersManifest = &m_manifest;
    host.popupPanel = m_parts.popup.get();
    host.m_ViewBase = m_parts.viewBase;
    host.menuTabs = m_parts.menuTabs ? m_parts.menuTabs->gameObject() : nullptr;
    host.leftPanel = m_parts.leftPanel;
    // Called only while this screen is alive: the viewer checks `owner` first.
    host.onPrivacyPolicyClicked = [this](bool showPrompt) { onPrivacyPolicyClicked(showPrompt); };
    host.guardExit = [this](const std::string& purpose, Callback goOut, Callback onDeclined) {
        guardExit(purpose, std::move(goOut), std::move(onDeclined));
    };
    host.openOutside = [this](const std::string& url) { askToOpenFromPage(url); };
    return host;
}

void UIIconsMenu::Launch(const std::string& url, float aspectR, const std::optional<std::string>& readerId) {
    m_readerView.Launch(readerViewHost(), url, aspectR, readerId);
}

void UIIconsMenu::closeWebView() {
    m_readerView.closeWebView(readerViewHost());
}

}  // namespace wf
