#pragma once

#include "app/app_runtime.h"
#include "engine/result.h"
#include "shell/app/app_options.h"

namespace wf {

class DesktopAppFacts;

// The settings, folders, clock and screen size of a run from its command line: the settings file
// (given, beside the program, or the built-in defaults), the data folder (made if missing) and the
// built-in assets; the clock is left to the run mode. An error text when the settings file does not load or
// the data folder cannot be made.
Result<RuntimeSetup> prepareRuntimeSetup(const AppOptions& options);

// The desktop's adapters that every run mode shares: curl, libzip, SQLite, stb_image, the
// picture-loading threads, the background work (not for headless runs, whose frames must do the
// same thing on every machine), the application facts, logging sound, native views and analytics.
// The web views are left to the run mode; `facts` gets the application facts' own pointer.
PlatformAdapters desktopAdapters(Engine& engine, const RuntimeSetup& setup, const AppOptions& options,
                                 DesktopAppFacts*& facts);

}  // namespace wf
