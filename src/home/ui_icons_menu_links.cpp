// The left menu's links: the support site, the privacy policy, the terms, the settings overlay.

#include "engine/log.h"
#include "home/settings_panel_view.h"
#include "home/ui_icons_menu.h"
#include "platform/translations.h"
#include "widgets/ui_popup.h"

namespace wf {

// The link is opened only by the Ok action, which runs after this method has returned; the lambda
// therefore holds its own copy of the address. In a scene without a popup nothing opens.
void UIIconsMenu::askToOpen(const std::string& title, const std::string& body, const std::string& url) {
    UIPopup* popup = m_parts.popup.get();
    if (!popup)
        return;
    popup->show(
        title, body, [this, url] { leaveAppTo(url); }, tr("Ok"), [] {}, tr("Cancel"));
}

// A link missing from the manifest is logged as empty and goes no further. Without the prompt the
// address goes straight to leaveAppTo, so the exit gate is still passed either way.
void UIIconsMenu::openCatalogueLink(const std::string& name, const std::optional<std::string>& url,
                                    bool showPrompt, const std::string& body) {
    Log::info("readersManifest." + name + "=" + url.value_or(std::string()));
    if (!url)
        return;
    if (!showPrompt) {
        leaveAppTo(*url);
        return;
    }
    askToOpen(tr("Visit Website"), body, *url);
}

// The settings overlay and the web view are looked up at each call, so the gate works with the
// ones present now. Whether and when `goOut` runs is the gate's decision.
void UIIconsMenu::guardExit(const std::string& purpose, Callback goOut, Callback onDeclined) {
    m_exitGate.guard(m_parts.settingsPanel.get(), m_readerView.webView.get(), purpose, std::move(goOut),
                     std::move(onDeclined));
}

void UIIconsMenu::askToOpenFromPage(const std::string& url) {
    m_exitGate.askToOpenFromPage(m_parts.popup.get(), m_parts.settingsPanel.get(), m_readerView.webView.get(),
                                 url);
}

// The result is true whether or not `quit` has run, since the answer may come later through the
// gate.
bool UIIconsMenu::onQuitKey(const std::function<void()>& quit) {
    guardExit(GATE_FOR_QUITTING, quit);
    return true;
}

// Links with and without a prompt both end here, which keeps the exit gate in one place.
void UIIconsMenu::leaveAppTo(const std::string& url) {
    m_exitGate.leaveAppTo(m_parts.settingsPanel.get(), m_readerView.webView.get(), url);
}

void UIIconsMenu::onLeftMainIconClicked() {
    openCatalogueLink("homeUrl", m_manifest.homeUrl, true,
                      tr("Will you like to visit our main support site now?"));
}

void UIIconsMenu::onPrivacyPolicyClicked(bool showPrompt) {
    openCatalogueLink("privacyUrl", m_manifest.privacyUrl, showPrompt,
                      tr("Will you like to visit our privacy policy page now?"));
}

void UIIconsMenu::onTermsClicked(bool showPrompt) {
    openCatalogueLink("termsUrl", m_manifest.termsUrl, showPrompt,
                      tr("Will you like to visit our terms and conditions page now?"));
}

// Callers tell the links apart by position, so the order is fixed; a link the manifest lacks stays
// as an empty optional in its slot and does not shift the others.
std::array<std::optional<std::string>, 5> UIIconsMenu::getContactLinks() const {
    return {m_manifest.queriesEmail, m_manifest.customerServiceEmail, m_manifest.homeUrl,
            m_manifest.privacyUrl, m_manifest.termsUrl};
}

PopupDialog* UIIconsMenu::popup() const {
    return m_parts.popup.get();
}

void UIIconsMenu::openSettingsPanel() {
    SettingsPanelView* panel = m_parts.settingsPanel.get();
    if (!panel) {
        Log::warning("openSettingsPanel: no settings panel in this scene");
        return;
    }
    // The overlay is brought up first, then switched to the panel with index 3.
    panel->Show();
    panel->showPanel(3);
}

}  // namespace wf
