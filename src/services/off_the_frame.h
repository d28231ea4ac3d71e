#pragma once

#include <functional>

#include "platform/background_work.h"
#include "services/until_called.h"

namespace wf {

// Awaits, inside a routine, `work` done on a worker where the program has one; without one
// (InlineBackgroundWork) it runs at once. `work` shares only what it owns with the routine that
// waits for it, which goes on in the frame whose start hands its end back.
inline UntilCalled<bool> offTheFrame(BackgroundWork& background, std::function<void()> work) {
    return UntilCalled<bool>([&background, work = std::move(work)](UntilCalled<bool>::Report done) {
        background.run(work, [done] { done(true); });
    });
}

}  // namespace wf
