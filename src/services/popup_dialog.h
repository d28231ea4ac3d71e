#pragma once

#include <string>

#include "services/callbacks.h"
#include "services/effects.h"

namespace wf {

// What the services see of the app's modal popup: a plain behaviour with its own effects. The
// widget itself (UIPopup) lives with the other widgets.
class PopupDialog : public Effects {
  public:
    // Shows the popup with these contents and returns at once. The cancel button is shown exactly
    // when `onCancel` is given; either callback may be absent.
    virtual void show(const std::string& titleTxt, const std::string& bodyTxt, Callback onOk,
                      const std::string& okTxt, Callback onCancel, const std::string& cancelTxt) = 0;
};

}  // namespace wf
