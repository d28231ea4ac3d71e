// The step list of Effects: registration, removal, halts and the step pass.

#include <algorithm>

#include "engine/main_thread.h"
#include "services/effects.h"

namespace wf {

void Effects::runStepFns() {
    WF_ASSERT_MAIN_THREAD();
    if (!stepFns || stepFns->empty())
        return;
    // Ends the pass however it ends: a step that throws ends it too.
    struct Pass {
        Effects& owner;
        explicit Pass(Effects& o) : owner(o) { ++owner.m_passDepth; }
        ~Pass() {
            if (--owner.m_passDepth == 0 && !owner.m_retired.empty()) {
                // Freed outside the pass; a destructor that drops more steps frees them at once.
                std::vector<StepPtr> retired = std::move(owner.m_retired);
                owner.m_retired.clear();
            }
        }
    } pass(*this);
    for (size_t i = stepFns->size(); i-- > 0;) {
        if (i >= stepFns->size())
            continue;
        // Called in place: a step dropped from the list during the pass stays alive until the pass
        // ends (retireDuringPass), so the closure that is running is never freed under it.
        StepFn& fn = *(*stepFns)[i];
        fn();
    }
}

void Effects::retireDuringPass(StepPtr fn) {
    if (m_passDepth > 0)
        m_retired.push_back(std::move(fn));
}

void Effects::appendStep(StepPtr fn) {
    WF_ASSERT_MAIN_THREAD();
    if (!stepFns)
        stepFns.emplace();
    stepFns->push_back(std::move(fn));
}

void Effects::insertStepFront(StepPtr fn) {
    WF_ASSERT_MAIN_THREAD();
    if (!stepFns)
        stepFns.emplace();
    stepFns->insert(stepFns->begin(), std::move(fn));
}

bool Effects::removeStep(const StepFn* fn) {
    WF_ASSERT_MAIN_THREAD();
    if (!stepFns)
        return false;
    auto it =
        std::find_if(stepFns->begin(), stepFns->end(), [fn](const StepPtr& p) { return p.get() == fn; });
    if (it == stepFns->end())
        return false;
    StepPtr removed = std::move(*it);
    stepFns->erase(it);
    retireDuringPass(std::move(removed));
    return true;
}

HaltFn Effects::haltFnFor(const StepPtr& fn) {
    return [owner = Ref<Effects>(this), step = std::weak_ptr<StepFn>(fn)] {
        // An expired step has ended or been halted; its address may already belong to another.
        StepPtr alive = step.lock();
        if (!alive)
            return;
        if (Effects* o = owner.get())
            o->removeStep(alive.get());
    };
}

void Effects::clearAllFx() {
    if (!stepFns)
        return;
    while (!stepFns->empty()) {
        StepPtr last = std::move(stepFns->back());
        stepFns->pop_back();
        retireDuringPass(std::move(last));
    }
}

}  // namespace wf
