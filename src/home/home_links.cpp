/*
 * Turns taps on the home screen's links into exits from the app, and opens the settings overlay.
 * The catalogue links share openCatalogueLink, which may ask in a popup before it goes on to
 * leaveAppTo. Whatever leaves the app ends in ExitGate, which is given the question and page
 * resolved from their references at that moment, so a part that has gone arrives there as null.
 */
#include "home/home_links.h"

#include "engine/log.h"
#include "home/settings_panel_view.h"
#include "platform/translations.h"
#include "services/popup_dialog.h"
#include "viewer/web_view_object.h"

namespace wf {

HomeLinks::HomeLinks(const AppServices& services, const ReadersManifest& manifest, Ref<PopupDialog> popup,
                     Ref<SettingsPanelView> question, Ref<WebViewObject> page)
    : m_manifest(manifest),
      m_popup(std::move(popup)),
      m_question(std::move(question)),
      m_page(std::move(page)) {
    m_exitGate.configure(services);
}

void HomeLinks::guardExit(const std::string& purpose, Callback goOut, Callback onDeclined) const {
    m_exitGate.guard(m_question.get(), m_page.get(), purpose, std::move(goOut), std::move(onDeclined));
}

void HomeLinks::leaveAppTo(const std::string& url) const {
    m_exitGate.leaveAppTo(m_question.get(), m_page.get(), url);
}

void HomeLinks::askToOpenFromPage(const std::string& url) const {
    m_exitGate.askToOpenFromPage(m_popup.get(), m_question.get(), m_page.get(), url);
}

void HomeLinks::openCatalogueLink(const std::string& name, const std::optional<std::string>& url,
                                  bool showPrompt, const std::string& body) const {
    // Logged before the check, so an absent homeUrl still leaves "readersManifest.homeUrl=" in the
    // log.
    Log::info("readersManifest." + name + "=" + url.value_or(std::string()));
    if (!url)
        return;
    // Skipping the prompt does not skip the gate: leaveAppTo still asks the grown-ups' question
    // when gateEveryExit is on.
    if (!showPrompt) {
        leaveAppTo(*url);
        return;
    }
    // The answer may come after this value has gone, so the callback copies the gate, the
    // references and the address instead of capturing `this` or the manifest. Without a popup the
    // link stays closed.
    if (PopupDialog* popup = m_popup.get())
        popup->show(
            tr("Visit Website"), body,
            [gate = m_exitGate, question = m_question, page = m_page, url = *url] {
                gate.leaveAppTo(question.get(), page.get(), url);
            },
            tr("Ok"), [] {}, tr("Cancel"));
}

void HomeLinks::onLeftMainIconClicked() const {
    openCatalogueLink("homeUrl", m_manifest.homeUrl, true,
                      tr("Will you like to visit our main support site now?"));
}

void HomeLinks::onPrivacyPolicyClicked(bool showPrompt) const {
    openCatalogueLink("privacyUrl", m_manifest.privacyUrl, showPrompt,
                      tr("Will you like to visit our privacy policy page now?"));
}

void HomeLinks::onTermsClicked(bool showPrompt) const {
    openCatalogueLink("termsUrl", m_manifest.termsUrl, showPrompt,
                      tr("Will you like to visit our terms and conditions page now?"));
}

std::array<std::optional<std::string>, 5> HomeLinks::contactLinks() const {
    // Callers tell the links apart by position alone, so this order has to stay as the headers
    // state it.
    return {m_manifest.queriesEmail, m_manifest.customerServiceEmail, m_manifest.homeUrl,
            m_manifest.privacyUrl, m_manifest.termsUrl};
}

void HomeLinks::openSettingsPanel() const {
    SettingsPanelView* panel = m_question.get();
    if (!panel) {
        Log::warning("openSettingsPanel: no settings panel in this scene");
        return;
    }
    panel->Show();
    panel->showPanel(3);
}

}  // namespace wf
