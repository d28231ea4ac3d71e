#pragma once

#include <string>

#include "services/callbacks.h"
#include "services/effects.h"
#include "services/gate_purpose.h"

namespace wf {

// What the home screen sees of the settings overlay, which lives with the settings screens and
// calls back into the home screen for the grid layout and the contact links.
class SettingsPanelView : public Effects {
  public:
    virtual void Show() = 0;
    virtual void showPanel(int panelIdx) = 0;
    // Puts the grown-ups' question up on its own, saying `purpose` (GATE_FOR_...); `onPassed`
    // runs once after a correct answer, `onDeclined` when the question is closed unanswered.
    // Either runs once the overlay has gone.
    virtual void askGrownUp(const std::string& purpose, Callback onPassed, Callback onDeclined) = 0;
};

}  // namespace wf
