#pragma once

#include <memory>

#include "engine/result.h"
#include "engine/routine.h"
#include "platform/background_commit.h"

namespace wf {

// Frames go on until the hand-back brings the end of `commit`; `outcome` is then what it came to,
// or the failure that kept the commit from being handed over.
Routine untilLanded(Result<std::unique_ptr<BackgroundCommit>> commit, Result<>& outcome);

}  // namespace wf
