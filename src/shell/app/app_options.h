#pragma once

#include <optional>
#include <string>

#include "platform/app_facts.h"

namespace wf {

// What the command line asks for. Empty paths mean "find the default".
struct AppOptions {
    std::string configFile;
    std::string dataDir;
    std::string assetsDir;
    int width = 1280;
    int height = 720;
    // --size was given: the window takes it instead of the size it had when it was last closed.
    bool sizeGiven = false;
    AppPlatform platform = AppPlatform::LinuxPlayer;
    std::string logFile;
    bool headless = false;
    std::string scriptFile;
    // The window writes each frame's tick, draw and gap here; empty: nowhere.
    std::string frameStatsFile;
    // The screen to start on, a name of the scene registry.
    std::string scene = "home";
    // Asked for on the command line (a launcher action), so a start that hands over to a running
    // window has that window show it.
    bool sceneGiven = false;
    // Crash trials: the program kills itself (SIGKILL, like a crash or a power cut) as the
    // `crashAtCount`-th log line holding `crashAtText` is written. Empty text: never.
    std::string crashAtText;
    int crashAtCount = 1;
};

struct ParsedCommandLine {
    std::optional<AppOptions> options;  // empty: exit with `exitCode` (help shown or a bad flag)
    int exitCode = 0;
};

// Parses the flags of the `wrenfold` program; help and errors are printed to the console.
ParsedCommandLine parseCommandLine(int argc, const char* const* argv);

// "1280x720" into a size; both sides 1 to 16384.
std::optional<std::pair<int, int>> parseSize(const std::string& text);

}  // namespace wf
