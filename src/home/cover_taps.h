#pragma once

#include <cstdint>
#include <string>

#include "services/app_services.h"

namespace wf {

class GameObject;
class UIIconsMenu;

// What a tap on a cover of the home screen's grid does: open an installed, current reader by
// content kind, or ask before downloading, updating or removing one. Every change is confirmed in
// the screen's popup.
class CoverTaps {
  public:
    // `services` outlives the screen (the program owns it).
    void configure(const AppServices& services) { m_services = services; }

    // The decision for a tap on `cell` of the grid `menu` shows: its cover (songId -1) or a song
    // button (0, 1, 2). A cell that shows no reader of the level is ignored.
    void decide(UIIconsMenu& menu, GameObject* cell, int songId) const;

    // The figure a size question shows: whole megabytes, 0 below one and for a failed query.
    static std::string megabyteFigure(int64_t size);

  private:
    NotNull<const AppServices> m_services{noServices()};
};

}  // namespace wf
