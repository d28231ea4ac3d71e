#pragma once

#include <string>

#include "home/reader_installs.h"
#include "home/shown_grid.h"
#include "services/app_services.h"

namespace wf {

class PopupDialog;
class UIMenuIcon;

// How the home screen's cells show the installations that ReaderInstalls runs: the progress on the
// cell that shows a downloading reader at that moment, and its badge and the Oops popup at the end.
// It reads the grid as it is shown and the installations' states, and changes nothing else.
class InstallBadges {
  public:
    // `services` outlives the screen (the program owns it).
    void configure(const AppServices& services) { m_services = services; }

    // What `icon` shows of `item`, a child of `level` as the grid fills it: the song button, and the
    // badge of a reader to download, update or remove, or to open by content kind.
    void mark(UIMenuIcon& icon, const ShownGrid& grid, const DataTree& level, const DataTree& item,
              const ReaderInstalls* installs) const;
    // After a refill: each cell of `grid` shows the download progress of its own reader, or none.
    void showAll(const ShownGrid& grid, const ReaderInstalls* installs) const;
    // Starts the reader's installation; the cell that shows it now, if any, says so at once.
    void start(const ShownGrid& grid, ReaderInstalls& installs, const ReaderInstalls::Reader& reader) const;
    // ReaderInstalls' changed signal for `readerId`, now in `state`; a failure is told in `popup`.
    void changed(const ShownGrid& grid, const std::string& readerId, const ReaderInstallState& state,
                 PopupDialog* popup) const;

  private:
    NotNull<const AppServices> m_services{noServices()};
};

}  // namespace wf
