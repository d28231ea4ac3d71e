#pragma once

#include <filesystem>

namespace wf {

// The folder of the running program.
std::filesystem::path executableDir();
// The built-in assets beside the program: "<dir>/assets" in the build tree, or
// "<prefix>/share/wrenfold/assets" when installed. Empty when neither exists.
std::filesystem::path findBuiltInAssets(const std::filesystem::path& exeDir);
// The settings file found the same way ("config/wrenfold.json"). Empty when none.
std::filesystem::path findDefaultConfig(const std::filesystem::path& exeDir);
// A module the program loads ("wrenfold-webkit.so", "wrenfold-http.so"): "<dir>/NAME" in the build
// tree, or "<prefix>/lib/<multiarch>/wrenfold/NAME" when installed, where it is looked for when
// neither exists (so that the error names it).
std::filesystem::path findModule(const std::filesystem::path& exeDir, const std::filesystem::path& name);
// The translations' catalogues: "<dir>/locale" in the build tree, else "<prefix>/share/locale",
// where the package installs them beside every other program's.
std::filesystem::path findLocaleDir(const std::filesystem::path& exeDir);
// "$XDG_DATA_HOME/wrenfold", else "~/.local/share/wrenfold", else a folder in the temp dir.
std::filesystem::path defaultDataDir();

}  // namespace wf
