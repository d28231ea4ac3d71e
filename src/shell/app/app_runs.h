#pragma once

#include <functional>
#include <vector>

#include "shell/automation/script.h"

namespace wf {

struct AppContext;

// Builds the app and runs it headless until the script ends or `stop` says so; the exit status.
int runHeadless(AppContext& ctx, std::vector<ScriptCommand> script, const std::function<bool()>& stop);

// The window mode, supplied by the window part of the shell when this build has one
// (WF_HAVE_WINDOW). It builds the app itself (after putting its own web view in place) and runs
// the same script driver from its frame clock.
int runWindowed(AppContext& ctx, std::vector<ScriptCommand> script, const std::function<bool()>& stop);

}  // namespace wf
