#pragma once

#include <optional>

#include "engine/ref.h"
#include "services/loading_overlay.h"

namespace wf {

struct ReaderData;
class UIIconsMenu;

// The overlay a reader's download reports to. The grid reuses its cells for other readers when
// the level or content kind changes, so the progress is handed on to whichever cell shows the
// reader at that moment, and a cell that now shows another reader never receives it.
class DownloadProgressRelay : public Cloneable<DownloadProgressRelay, LoadingOverlay> {
  public:
    Ref<UIIconsMenu> menu;
    const ReaderData* reader = nullptr;
    // The fraction last shown; empty while the overlay is hidden.
    std::optional<float> progress;

    void show(float fraction) override;
    void hide() override;
    // Puts this download's state on `overlay`, a cell that has just been filled with the reader.
    void applyTo(LoadingOverlay& overlay) const;

    void visitRefs(RefVisitor& visitor) override;

  private:
    LoadingOverlay* target() const;
};

}  // namespace wf
