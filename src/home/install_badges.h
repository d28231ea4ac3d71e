#pragma once

#include <string>

#include "services/app_services.h"

namespace wf {

class UIIconsMenu;

// How the home screen's cells show the installations that ReaderInstalls runs: the progress on the
// cell that shows a downloading reader at that moment, and its badge and the Oops popup at the end.
class InstallBadges {
  public:
    // `services` outlives the screen (the program owns it).
    void configure(const AppServices& services) { m_services = services; }

    // After a refill: each cell of `menu` shows the download progress of its own reader, or none.
    void showAll(const UIIconsMenu& menu) const;
    // ReaderInstalls' changed signal for `readerId`.
    void changed(const UIIconsMenu& menu, const std::string& readerId) const;

  private:
    NotNull<const AppServices> m_services{noServices()};
};

}  // namespace wf
