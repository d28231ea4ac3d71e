/*
 * Holds a background commit while a routine waits for its end; `outcome` must outlive that
 * routine.
 */
#include "services/until_landed.h"

#include "services/until_called.h"

namespace wf {

Routine untilLanded(Result<std::unique_ptr<BackgroundCommit>> commit, Result<>& outcome) {
    if (!commit) {
        outcome = commit.failure();
        co_return;
    }
    outcome = co_await untilCommitted(**commit);
}

}  // namespace wf
