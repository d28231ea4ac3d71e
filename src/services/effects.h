#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "services/callbacks.h"

namespace wf {

class GameObject;

// Halts the effects in `haltFns`, last started first, and empties it.
void haltAll(std::vector<HaltFn>& haltFns);

// A behaviour with a per-frame step list and the effects built on it: what a widget needs to
// animate, and nothing of the network or the disk (BaseUtilsMono adds those for the screens).
//
// Step list rule: `runStepFns` walks the live `stepFns` from the last index to the first, reading
// the count afresh at every index and skipping an index that now lies past the end. So a step that
// removes itself (or others) never makes the pass call past the end, front-inserted effects started
// later run later in the pass (and win on a shared property), a step appended during a pass first
// runs in the next pass, and a step inserted at the front during a pass runs later in the same pass.
class Effects : public Behaviour {
  public:
    using StepFn = std::function<void()>;
    using StepPtr = std::shared_ptr<StepFn>;

    // 32-bit float pi: the effects' curves are computed in float with exactly this value.
    static constexpr float PI = 3.1415927f;

    Effects() = default;
    // A copy starts with no steps: the original's closures act on the original's objects.
    Effects(const Effects& other) : Behaviour(other) {}

    // Absent until the first registration, which creates it empty. Each entry is the identity of one
    // running step; removal compares these pointers.
    std::optional<std::vector<StepPtr>> stepFns;

    void update() override { runStepFns(); }

    // One step pass over the live list (the rule above).
    void runStepFns();

    // Step registration for effects and for the work spread over frames. A step removes itself
    // through the raw pointer of its own function object (`fn.get()`), which is unique while it is
    // registered.
    void appendStep(StepPtr fn);
    void insertStepFront(StepPtr fn);
    // Removes the step with this identity if the list holds it; true if it did. Removed during a
    // step pass (so is clearAllFx), the closure is kept until the pass ends, since it may be the one
    // running; a halt of it changes nothing from then on.
    bool removeStep(const StepFn* fn);
    // A halt function for `fn`: removes it if it is still registered, nothing else. It holds the
    // step and this behaviour weakly, so it may outlive both and be called any number of times.
    HaltFn haltFnFor(const StepPtr& fn);

    // Effects. Times are seconds of frame time; every effect returns at once and acts from the next
    // step pass on (see each for the immediate change it makes, if any).
    HaltFn delayedCall(float delay, Callback callBack);
    HaltFn blinkInOutFx(GameObject* obj, float delay, float targScale, Vec3 trans, float ttl,
                        Callback callBack);
    HaltFn starBurstFx(GameObject* obj, int num, float delay, float ttl, float scale);
    HaltFn easeObjWidthToFx(GameObject* obj, int width, float delay, Callback callBack);
    HaltFn bounceFx(GameObject* obj, float delay, float targScale, float ttl, Callback callBack);
    HaltFn popInFx(GameObject* obj, float delay, float targScale, float ttl, Callback callBack);
    HaltFn popOutFx(GameObject* obj, float delay, float ttl, Callback callBack);
    // Removes every step, those of work spread over frames too; no callback runs and no object is
    // reset.
    void clearAllFx();

  private:
    // Keeps a step dropped during a step pass until the pass ends; outside a pass it goes at once.
    void retireDuringPass(StepPtr fn);
    int m_passDepth = 0;  // step passes under way (a step may run a pass of its own)
    std::vector<StepPtr> m_retired;
};

}  // namespace wf
