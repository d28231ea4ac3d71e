#include "services/base_utils_mono.h"

#include <algorithm>

#include "services/loading_overlay.h"
#include "services/popup_dialog.h"
#include "services/text_files.h"

namespace wf {

void BaseUtilsMono::setLoadingScreen(LoadingOverlay* screen) {
    loadingScreen = screen;
}

void BaseUtilsMono::setPopupPanel(PopupDialog* popup) {
    popupPanelRef = popup;
}

void BaseUtilsMono::visitRefs(RefVisitor& visitor) {
    visitor(loadingScreen);
    visitor(popupPanelRef);
}

void BaseUtilsMono::runStepFns() {
    if (!stepFns || stepFns->empty())
        return;
    for (size_t i = stepFns->size(); i-- > 0;) {
        if (i >= stepFns->size())
            continue;
        // Held for the call: a step that removes itself must not free the closure it is running in.
        StepPtr fn = (*stepFns)[i];
        (*fn)();
    }
}

void BaseUtilsMono::appendStep(StepPtr fn) {
    if (!stepFns)
        stepFns.emplace();
    stepFns->push_back(std::move(fn));
}

void BaseUtilsMono::insertStepFront(StepPtr fn) {
    if (!stepFns)
        stepFns.emplace();
    stepFns->insert(stepFns->begin(), std::move(fn));
}

bool BaseUtilsMono::removeStep(const StepFn* fn) {
    if (!stepFns)
        return false;
    auto it =
        std::find_if(stepFns->begin(), stepFns->end(), [fn](const StepPtr& p) { return p.get() == fn; });
    if (it == stepFns->end())
        return false;
    stepFns->erase(it);
    return true;
}

HaltFn BaseUtilsMono::haltFnFor(const StepPtr& fn) {
    return [owner = Ref<BaseUtilsMono>(this), step = std::weak_ptr<StepFn>(fn)] {
        // An expired step has ended or been halted; its address may already belong to another.
        StepPtr alive = step.lock();
        if (!alive)
            return;
        if (BaseUtilsMono* o = owner.get())
            o->removeStep(alive.get());
    };
}

void BaseUtilsMono::clearAllFx() {
    if (!stepFns)
        return;
    while (!stepFns->empty())
        stepFns->pop_back();
}

Result<std::string> BaseUtilsMono::readTextFile(const std::string& fileName) const {
    return wf::readTextFile(fileName);
}

Result<std::vector<std::string>> BaseUtilsMono::readTextFileToList(const std::string& fileName) const {
    return wf::readTextFileToList(fileName);
}

Result<> BaseUtilsMono::writeToTextFile(const std::vector<std::string>& L,
                                        const std::string& fileName) const {
    return wf::writeToTextFile(L, fileName);
}

Result<> BaseUtilsMono::writeToTextFile(std::string_view txt, const std::string& fileName) const {
    return wf::writeToTextFile(txt, fileName);
}

}  // namespace wf
