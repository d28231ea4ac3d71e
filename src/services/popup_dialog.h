#pragma once

#include <string>

#include "services/base_utils_mono.h"
#include "services/callbacks.h"

namespace wf {

// What the services see of the app's modal popup. The widget itself (UIPopup) lives with the
// other widgets.
class PopupDialog : public BaseUtilsMono {
  public:
    // Shows the popup with these contents and returns at once. The cancel button is shown exactly
    // when `onCancel` is given; either callback may be absent.
    virtual void show(const std::string& titleTxt, const std::string& bodyTxt, Callback onOk,
                      const std::string& okTxt, Callback onCancel, const std::string& cancelTxt) = 0;
};

}  // namespace wf
