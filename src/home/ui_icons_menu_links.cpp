// The left menu's links: the support site, the privacy policy, the terms, the settings overlay.

#include "engine/log.h"
#include "home/settings_panel_view.h"
#include "home/ui_icons_menu.h"
#include "platform/app_facts.h"
#include "widgets/ui_popup.h"

namespace wf {

void UIIconsMenu::askToOpen(const std::string& title, const std::string& body, const std::string& url) {
    UIPopup* popup = popupPanel.get();
    if (!popup)
        return;
    popup->show(
        title, body,
        [this, url] {
            if (appFacts)
                appFacts->openUrl(url);
        },
        "Ok", [] {}, "Cancel");
}

void UIIconsMenu::onLeftMainIconClicked() {
    const auto& url = readersManifest.homeUrl;
    Log::info("readersManifest.homeUrl=" + url.value_or(std::string()));
    if (!url)
        return;
    askToOpen("Visit Website", "Will you like to visit our main support site now?", *url);
}

void UIIconsMenu::onPrivacyPolicyClicked(bool showPrompt) {
    const auto& url = readersManifest.privacyUrl;
    Log::info("readersManifest.privacyUrl=" + url.value_or(std::string()));
    if (!url)
        return;
    if (!showPrompt) {
        if (appFacts)
            appFacts->openUrl(*url);
        return;
    }
    askToOpen("Visit Website", "Will you like to visit our privacy policy page now?", *url);
}

void UIIconsMenu::onTermsClicked(bool showPrompt) {
    const auto& url = readersManifest.termsUrl;
    Log::info("readersManifest.termsUrl=" + url.value_or(std::string()));
    if (!url)
        return;
    if (!showPrompt) {
        if (appFacts)
            appFacts->openUrl(*url);
        return;
    }
    askToOpen("Visit Website", "Will you like to visit our terms and conditions page now?", *url);
}

std::array<std::optional<std::string>, 5> UIIconsMenu::getContactLinks() const {
    return {readersManifest.queriesEmail, readersManifest.customerServiceEmail, readersManifest.homeUrl,
            readersManifest.privacyUrl, readersManifest.termsUrl};
}

void UIIconsMenu::openSettingsPanel() {
    SettingsPanelView* panel = settingsPanel.get();
    if (!panel) {
        Log::warning("openSettingsPanel: no settings panel in this scene");
        return;
    }
    panel->Show();
    panel->showPanel(3);
}

}  // namespace wf
