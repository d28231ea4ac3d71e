#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/ref.h"
#include "services/loading_overlay.h"

namespace wf {

class GameObject;
class Text;

// The progress overlay: a percentage and a ring of twelve dots that light one after another, each
// with a small blink, drift and spin. Callers push fractions with `show` and call `hide` when done;
// the ring goes on where it stopped across hide and show. Its dots' blinks run on its own step
// list, and only while the overlay is visible.
class UILoading : public Cloneable<UILoading, LoadingOverlay> {
  public:
    static constexpr int DOT_COUNT = 12;
    static constexpr float RING_RADIUS = 150;

    // The layer that is shown and hidden; its active flag is the overlay's visible state.
    Ref<GameObject> overlay;
    // The first dot, placed in the scene; its copies are made beside it (same parent), and the
    // ring is centred on that parent's origin.
    Ref<GameObject> dotTemplate;
    Ref<Text> progressTxt;
    // Absent until the first show; element 0 is the template itself.
    std::optional<std::array<Ref<GameObject>, DOT_COUNT>> dots;
    // Seconds until the next dot lights, and the index of that dot.
    float tt = 0;
    int32_t idx = 0;

    void show(float progress) override;
    void hide() override;
    void update() override;
    void visitRefs(RefVisitor& visitor) override;

    // The percentage text for a fraction: progress x 100 in float, rounded half to even, then "%".
    static std::string percentText(float progress);

  private:
    void lightDot();
};

}  // namespace wf
