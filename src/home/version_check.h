#pragma once

#include "engine/ref.h"
#include "engine/routine.h"
#include "services/app_services.h"
#include "services/callbacks.h"

namespace wf {

class BaseUtilsMono;
class PopupDialog;

// The app-version check: once per start the app-info service says which version is published for
// each platform, and a newer one on the running platform is offered through its store. The
// credential is read from the settings when the request is made, never copied, logged or shown.
class VersionCheck {
  public:
    // `services` outlives the screen (the program owns it).
    void configure(const AppServices& services) { m_services = services; }

    // Asks for the published versions through `owner`'s requests and offers a store update in
    // `popup` when this build is older; its answer hands the store's link to `openStore`.
    // `callBack` runs when no update is offered. A routine of `owner`, so it ends with it.
    Routine run(BaseUtilsMono& owner, Ref<PopupDialog> popup, TextCallback openStore, Callback callBack);

  private:
    // The app-info reply: offers the store when the running platform has a newer version published.
    void offerUpdate(PopupDialog* popup, const TextCallback& openStore, const std::string& info,
                     const Callback& callBack) const;

    NotNull<const AppServices> m_services{noServices()};
};

}  // namespace wf
