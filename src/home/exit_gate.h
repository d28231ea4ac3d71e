#pragma once

#include <string>

#include "services/callbacks.h"

namespace wf {

struct AppServices;
class SettingsPanelView;
class WebViewObject;

// Every way out of the app first asks the grown-ups' question when the deployment setting
// gateEveryExit is on.
class ExitGate {
  public:
    // `services` outlives the screen (the program owns it).
    void configure(const AppServices& services) { m_services = &services; }

    // Runs `goOut` at once, or, with gateEveryExit, after a correct answer to `question`; `page`
    // (an open reader's view, or null) is hidden while the question is up. Nothing goes out when
    // there is no question to ask.
    void guard(SettingsPanelView* question, WebViewObject* page, Callback goOut) const;
    // Opens `url` outside the app, through guard.
    void leaveAppTo(SettingsPanelView* question, WebViewObject* page, const std::string& url) const;

  private:
    const AppServices* m_services = nullptr;
};

}  // namespace wf
