#pragma once

#include "services/base_utils_mono.h"

namespace wf {

// What the home screen sees of the settings overlay, which lives with the settings screens and
// calls back into the home screen for the grid layout and the contact links.
class SettingsPanelView : public BaseUtilsMono {
  public:
    virtual void Show() = 0;
    virtual void showPanel(int panelIdx) = 0;
};

}  // namespace wf
