/*
 * Finds the settings files that apply to this start and folds them into one AppConfig.
 * settingsLayers lists the paths from weakest to strongest, and loadSettingsLayers reads them in
 * that order, each over the result so far. With no files at all the result is the built-in
 * defaults.
 */
#include "shell/app/settings_layers.h"

#include <cstdlib>
#include <system_error>

#include "engine/log.h"
#include "shell/app/default_paths.h"

namespace wf {

namespace fs = std::filesystem;

std::vector<SettingsLayer> settingsLayers(const fs::path& exeDir, const fs::path& configFlag) {
    std::vector<SettingsLayer> layers;
    const fs::path shipped = findDefaultConfig(exeDir);
    if (shipped.empty())
        Log::warning("Settings: no settings file beside the program, using the built-in defaults");
    else
        layers.push_back({shipped});
    for (const fs::path& file : {systemConfigFile(exeDir), userConfigFile()})
        if (!file.empty())
            layers.push_back({file});
    // Marked required, so a mistyped path stops the start instead of being skipped.
    if (!configFlag.empty())
        layers.push_back({configFlag, true});
    return layers;
}

fs::path systemConfigFile(const fs::path& exeDir) {
    // For a program in /opt/wf/bin the prefix is /opt/wf. The shipped file under its share folder
    // is the sign of an installed copy; the returned path itself may not exist.
    const fs::path prefix = exeDir.parent_path();
    std::error_code ec;
    if (!fs::is_regular_file(prefix / "share" / "wrenfold" / "config" / "wrenfold.json", ec))
        return {};
    const fs::path etc = prefix.filename() == "usr" ? prefix.parent_path() / "etc" : prefix / "etc";
    return etc / "wrenfold" / "wrenfold.json";
}

fs::path userConfigFile() {
    const fs::path relative = fs::path("wrenfold") / "wrenfold.json";
    // A relative value counts as unset, and the search falls through to HOME.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return fs::path(xdg) / relative;
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return fs::path(home) / ".config" / relative;
    return {};
}

Result<AppConfig> loadSettingsLayers(const std::vector<SettingsLayer>& layers) {
    AppConfig config;
    for (const SettingsLayer& layer : layers) {
        std::error_code ec;
        if (!layer.required && !fs::exists(layer.file, ec))
            continue;
        Result<AppConfig> loaded = AppConfig::load(layer.file.string(), config);
        if (!loaded)
            return loaded.failure();
        config = std::move(*loaded);
        Log::info("Settings: " + layer.file.string());
    }
    return config;
}

}  // namespace wf
