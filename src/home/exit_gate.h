#pragma once

#include <string>

#include "services/app_services.h"
#include "services/callbacks.h"

namespace wf {

class PopupDialog;
class SettingsPanelView;
class WebViewObject;

// Every way out of the app first asks the grown-ups' question when the deployment setting
// gateEveryExit is on.
class ExitGate {
  public:
    // `services` outlives the screen (the program owns it).
    void configure(const AppServices& services) { m_services = services; }
    bool gatesEveryExit() const;

    // Runs `goOut` at once, or, with gateEveryExit, after a correct answer to `question`, which
    // says `purpose` (GATE_FOR_...); `onDeclined` runs when it is closed unanswered. `page` (an
    // open reader's view, or null) is hidden while the question is up. Nothing goes out when there
    // is no question to ask.
    void guard(SettingsPanelView* question, WebViewObject* page, const std::string& purpose, Callback goOut,
               Callback onDeclined = {}) const;
    // Opens `url` outside the app, through guard.
    void leaveAppTo(SettingsPanelView* question, WebViewObject* page, const std::string& url) const;

    // A link of an open page that leads outside its folders: the "Visit Website" question in
    // `popup` (the page steps aside meanwhile), then leaveAppTo. Without a popup it stays closed.
    void askToOpenFromPage(PopupDialog* popup, SettingsPanelView* question, WebViewObject* page,
                           const std::string& url) const;

    // The reader's page lies over the screen in a window: it steps aside while a question is up.
    // Hides `page` (when there is one); the result shows it again.
    static Callback setPageAside(WebViewObject* page);

  private:
    NotNull<const AppServices> m_services{noServices()};
};

}  // namespace wf
