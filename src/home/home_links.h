#pragma once

#include <array>
#include <optional>
#include <string>

#include "catalogue/readers_manifest.h"
#include "engine/ref.h"
#include "home/exit_gate.h"
#include "services/app_services.h"
#include "services/callbacks.h"

namespace wf {

class PopupDialog;
class SettingsPanelView;
class WebViewObject;

// The home screen's ways out, over its parts as they are when it is made: the catalogue's site
// links and their question, the settings overlay, and everything that leaves the app, which goes
// through ExitGate with an open reader's page stepping aside while a question is up. A value made
// for each use; what runs later (a question's answer) keeps only references that read as empty
// once their objects have gone.
class HomeLinks {
  public:
    // `services` and `manifest` outlive the call that made this value.
    HomeLinks(const AppServices& services, const ReadersManifest& manifest, Ref<PopupDialog> popup,
              Ref<SettingsPanelView> question, Ref<WebViewObject> page);

    bool gatesEveryExit() const { return m_exitGate.gatesEveryExit(); }
    // ExitGate::guard with the screen's question and reader page, saying `purpose`.
    void guardExit(const std::string& purpose, Callback goOut, Callback onDeclined = {}) const;
    // Opens `url` outside the app, through guardExit.
    void leaveAppTo(const std::string& url) const;
    // A link of an open reader's page that leads outside it: the "Visit Website" question, then
    // leaveAppTo.
    void askToOpenFromPage(const std::string& url) const;

    void onLeftMainIconClicked() const;
    void onPrivacyPolicyClicked(bool showPrompt) const;
    void onTermsClicked(bool showPrompt) const;
    void openSettingsPanel() const;
    // queriesEmail, customerServiceEmail, homeUrl, privacyUrl, termsUrl; absent ones stay absent.
    std::array<std::optional<std::string>, 5> contactLinks() const;

  private:
    // A catalogue link: logged under `name`, nothing without a URL, opened at once without a prompt,
    // otherwise after the question `body`.
    void openCatalogueLink(const std::string& name, const std::optional<std::string>& url, bool showPrompt,
                           const std::string& body) const;

    ExitGate m_exitGate;
    const ReadersManifest& m_manifest;
    Ref<PopupDialog> m_popup;
    Ref<SettingsPanelView> m_question;
    Ref<WebViewObject> m_page;
};

}  // namespace wf
