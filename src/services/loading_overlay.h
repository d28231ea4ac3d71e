#pragma once

#include "engine/ref.h"
#include "services/effects.h"

namespace wf {

// What work that reports progress sees of a loading overlay. The widget itself (UILoading) lives
// with the other widgets; the services only push fractions to it. A plain behaviour with its own
// effects.
class LoadingOverlay : public Effects {
  public:
    // `progress` is a fraction, normally 0 to 1; may be called every frame.
    virtual void show(float progress) = 0;
    virtual void hide() = 0;
};

// For work that holds its overlay weakly: a push to one that is absent or gone does nothing.
inline void showProgress(const Ref<LoadingOverlay>& overlay, float progress) {
    if (LoadingOverlay* o = overlay.get())
        o->show(progress);
}
inline void hideOverlay(const Ref<LoadingOverlay>& overlay) {
    if (LoadingOverlay* o = overlay.get())
        o->hide();
}

}  // namespace wf
