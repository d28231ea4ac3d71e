/*
 * Answers every request to open a screen with a logged refusal.
 */
#include "services/navigator.h"

#include "engine/log.h"

namespace wf {

namespace {

class NoNavigation final : public Navigator {
  public:
    bool show(const std::string& screen) override {
        Log::error("Navigator: this run cannot open the screen \"" + screen + "\"");
        return false;
    }
};

}  // namespace

Navigator& noNavigation() {
    // Built on the first call, then shared, so the returned reference outlives the call.
    static NoNavigation none;
    return none;
}

}  // namespace wf
