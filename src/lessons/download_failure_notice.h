#pragma once

#include <optional>
#include <string>

namespace wf {

class PopupDialog;

// Why a lesson download failed, told to the person who started it in the popup. A page open in the
// web view lies over the screen in a window of its own and would hide the popup, so a failure that
// ends under one waits until the page is closed.
class DownloadFailureNotice {
  public:
    // By value: it may be the held-back failure itself, which showing clears.
    void report(PopupDialog* popup, std::string why, bool pageUp);
    // A page has closed: the failure held back, if any, now shows.
    void pageClosed(PopupDialog* popup);
    bool pending() const { return m_pending.has_value(); }

  private:
    std::optional<std::string> m_pending;
};

}  // namespace wf
