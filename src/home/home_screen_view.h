#pragma once

#include <array>
#include <optional>
#include <string>

#include "home/reader_installs.h"
#include "services/base_utils_mono.h"
#include "services/callbacks.h"

namespace wf {

class DataTree;
class PopupDialog;

// What the settings panel and its Library page see of the home screen: the catalogue, the
// installations, the grid's layout and the contact links. The home screen itself (UIIconsMenu)
// stays out of their sight.
class HomeScreenView : public BaseUtilsMono {
  public:
    // The catalogue the start-up read; null before.
    virtual const DataTree* catalogueTree() const = 0;
    // Every reader installation; null in a scene without them.
    virtual ReaderInstalls* readerInstalls() const = 0;
    // Starts the reader's installation; the cell that shows it says so.
    virtual void installReader(const ReaderInstalls::Reader& reader) = 0;
    // Removes the reader installed in `folder` over frames on the home screen's own steps, so it goes
    // on when the panel closes; then `done`.
    virtual void removeReader(const std::string& folder, Callback done) = 0;
    // Fills the level shown again, after readers changed on disk.
    virtual void refillGrid() = 0;
    virtual void singleRowDisplay() = 0;
    virtual void doubleRowsDisplay() = 0;
    // queriesEmail, customerServiceEmail, homeUrl, privacyUrl, termsUrl; absent ones stay absent.
    virtual std::array<std::optional<std::string>, 5> getContactLinks() const = 0;
    // The screen's popup; null in a scene without one.
    virtual PopupDialog* popup() const = 0;
};

}  // namespace wf
