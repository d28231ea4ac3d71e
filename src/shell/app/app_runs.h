#pragma once

#include <functional>
#include <vector>

#include "app/app_runtime.h"
#include "shell/app/app_options.h"
#include "shell/automation/script.h"

namespace wf {

// The two frame drivers of the desktop program. Each makes its adapters, builds the runtime on the
// setup, starts the screen the options name and drives frames until the script ends or `stop`
// says so; the exit status.

// Frames on a manual clock at a fixed step, no window, the logging web view.
int runHeadless(const AppOptions& options, const RuntimeSetup& setup, std::vector<ScriptCommand> script,
                const std::function<bool()>& stop);

// The window mode, supplied by the window part of the shell when this build has one
// (WF_HAVE_WINDOW): the window's frame clock drives the frames, WebKit shows the pages.
int runWindowed(const AppOptions& options, const RuntimeSetup& setup, std::vector<ScriptCommand> script,
                const std::function<bool()>& stop);

}  // namespace wf
