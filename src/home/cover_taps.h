#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/ref.h"
#include "home/reader_installs.h"
#include "home/shown_grid.h"
#include "services/app_services.h"
#include "services/callbacks.h"

namespace wf {

class GameObject;
class PopupDialog;

// What a cover tap reads of the screen it lands on and what it asks of it. The questions' answers
// come frames later: the callbacks do nothing once the screen has gone, and the references read as
// empty once their objects have.
struct CoverTapScreen {
    // The grid as it is shown at the moment of asking.
    std::function<ShownGrid()> shownGrid;
    // Where every change is confirmed; without one nothing is asked, so nothing changes.
    Ref<PopupDialog> popup;
    // The archives' sizes, the running installations and their states; none in a scene without them.
    Ref<ReaderInstalls> installs;
    // Opens a page of an installed reader; `readerId` only for the reader's own page.
    std::function<void(const std::string& url, const std::optional<std::string>& readerId)> open;
    std::function<void(const ReaderInstalls::Reader& reader)> install;
    // Removes the reader installed in `folder` over frames, then `done`.
    std::function<void(const std::string& folder, Callback done)> remove;
    // An update leaves delete mode, as the grid then shows the reader being installed again.
    Callback leaveDeleteMode;
};

// What a tap on a cover of the home screen's grid does: open an installed, current reader by
// content kind, or ask before downloading, updating or removing one. Every change is confirmed in
// the screen's popup.
class CoverTaps {
  public:
    // `services` outlives the screen (the program owns it).
    void configure(const AppServices& services) { m_services = services; }

    // The decision for a tap on `cell` of the grid `screen` shows: its cover (songId -1) or a song
    // button (0, 1, 2). A cell that shows no reader of the level is ignored.
    void decide(const CoverTapScreen& screen, GameObject* cell, int songId) const;

    // The figure a size question shows: whole megabytes, 0 below one and for a failed query.
    static std::string megabyteFigure(int64_t size);

  private:
    NotNull<const AppServices> m_services{noServices()};
};

}  // namespace wf
