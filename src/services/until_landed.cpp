#include "services/until_landed.h"

#include <functional>

namespace wf {

Routine untilLanded(Result<std::unique_ptr<BackgroundCommit>> commit, Result<>& outcome) {
    if (!commit) {
        outcome = commit.failure();
        co_return;
    }
    const BackgroundCommit* landing = commit->get();
    // A named predicate: GCC 12 destroys a lambda temporary in a co_await expression twice.
    const std::function<bool()> landed = [landing] { return landing->finished(); };
    co_await waitUntil(landed);
    outcome = landing->outcome();
}

}  // namespace wf
