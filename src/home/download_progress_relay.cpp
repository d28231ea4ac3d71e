/*
 * Passes one download's progress to the overlay in whichever grid cell shows its reader, looked up
 * afresh on each report, and keeps the last fraction so that a cell filled later can catch up
 * through applyTo.
 */
#include "home/download_progress_relay.h"

#include "engine/game_object.h"
#include "home/ui_icons_menu.h"
#include "home/ui_menu_icon.h"

namespace wf {

LoadingOverlay* DownloadProgressRelay::target() const {
    UIIconsMenu* home = menu.get();
    UIMenuIcon* icon = home ? home->iconShowingReader(reader) : nullptr;
    return icon ? icon->gameObject()->getComponentInChildren<LoadingOverlay>(true) : nullptr;
}

void DownloadProgressRelay::show(float fraction) {
    // Stored before the lookup, so the fraction is kept even while no cell shows the reader.
    progress = fraction;
    if (LoadingOverlay* overlay = target())
        overlay->show(fraction);
}

void DownloadProgressRelay::hide() {
    progress.reset();
    if (LoadingOverlay* overlay = target())
        overlay->hide();
}

void DownloadProgressRelay::applyTo(LoadingOverlay& overlay) const {
    // A reused cell may still show another reader's progress, so an empty state hides the overlay
    // instead of leaving it alone.
    if (progress)
        overlay.show(*progress);
    else
        overlay.hide();
}

void DownloadProgressRelay::visitRefs(RefVisitor& visitor) {
    LoadingOverlay::visitRefs(visitor);
    visitor(menu);
}

}  // namespace wf
