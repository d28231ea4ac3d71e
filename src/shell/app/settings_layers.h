#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/app_config.h"

namespace wf {

// One settings file of the layers the app reads; a later layer overrides the members it names.
struct SettingsLayer {
    std::filesystem::path file;
    // An optional layer that does not exist is skipped; a required one is an error.
    bool required = false;
};

// In order: the shipped defaults beside the program, the machine's file (a school's
// administrator sets it, and upgrades keep it), the user's file, then the --config file if given.
std::vector<SettingsLayer> settingsLayers(const std::filesystem::path& exeDir,
                                          const std::filesystem::path& configFlag);

// The machine's settings file of a program installed under PREFIX/bin: /etc/wrenfold/wrenfold.json
// for the prefix /usr, PREFIX/etc/wrenfold/wrenfold.json for any other. Empty for a program run
// from its build tree, which no machine's settings should steer.
std::filesystem::path systemConfigFile(const std::filesystem::path& exeDir);

// "$XDG_CONFIG_HOME/wrenfold/wrenfold.json", else "~/.config/wrenfold/wrenfold.json"; empty
// without either variable.
std::filesystem::path userConfigFile();

// The layers that exist, read over the built-in defaults, with one "Settings: FILE" line each. A
// layer that exists but does not load fails the whole start, naming the file.
Result<AppConfig> loadSettingsLayers(const std::vector<SettingsLayer>& layers);

}  // namespace wf
