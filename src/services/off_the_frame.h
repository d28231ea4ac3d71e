#pragma once

#include <functional>

#include "platform/background_work.h"
#include "services/until_called.h"

namespace wf {

// Awaits, inside a routine, `work` done on a worker where the program has one; without one
// (InlineBackgroundWork) it runs at once. `work` shares only what it owns with the routine that
// waits for it, which goes on in the frame whose start hands its end back, unless `owner` has gone.
inline UntilCalled<bool> offTheFrame(BackgroundWork& background, JobOwner owner, std::function<void()> work) {
    return UntilCalled<bool>(
        [&background, owner = std::move(owner), work = std::move(work)](UntilCalled<bool>::Report done) {
            background.run(owner, work, [done] { done(true); });
        });
}

}  // namespace wf
