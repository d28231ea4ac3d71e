/*
 * Works out where the program's files and the user's data lie, from the program's own folder and
 * the environment. Assets and settings are searched through firstExisting, beside the program
 * first and then in the share folder next to it. Those two give an empty path when nothing is
 * found, whereas modules, translations and the data folder come back as a path that may not exist
 * yet.
 */
#include "shell/app/default_paths.h"

#include <cstdlib>
#include <system_error>

namespace wf {

namespace {

// Tries the program's folder before the installed one, so a build tree uses its own files.
// Normalising works on the text alone: "/usr/bin/../share/wrenfold/assets" becomes
// "/usr/share/wrenfold/assets".
std::filesystem::path firstExisting(const std::filesystem::path& exeDir,
                                    const std::filesystem::path& relative, bool directory) {
    for (const auto& base : {exeDir, exeDir / ".." / "share" / "wrenfold"}) {
        std::error_code ec;
        const auto candidate = (base / relative).lexically_normal();
        if (directory ? std::filesystem::is_directory(candidate, ec)
                      : std::filesystem::is_regular_file(candidate, ec))
            return candidate;
    }
    return {};
}

}  // namespace

std::filesystem::path executableDir() {
    std::error_code ec;
    // On Linux this link names the running binary, whatever the working directory is. If it cannot
    // be read, the working directory stands in.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::filesystem::current_path(ec);
    return exe.parent_path();
}

std::filesystem::path findBuiltInAssets(const std::filesystem::path& exeDir) {
    // Installed programs keep them in "assets"; the build tree makes them under "sample".
    std::filesystem::path found = firstExisting(exeDir, "assets", true);
    return found.empty() ? firstExisting(exeDir, std::filesystem::path("sample") / "assets", true) : found;
}

std::filesystem::path findDefaultConfig(const std::filesystem::path& exeDir) {
    return firstExisting(exeDir, std::filesystem::path("config") / "wrenfold.json", false);
}

std::filesystem::path findModule(const std::filesystem::path& exeDir, const std::filesystem::path& name) {
    const std::filesystem::path installed = (exeDir / ".." / WF_MODULE_DIR / name).lexically_normal();
    std::error_code ec;
    // The installed module wins when both exist; the one beside the program is used just when the
    // installed one is missing.
    if (!std::filesystem::is_regular_file(installed, ec) &&
        std::filesystem::is_regular_file(exeDir / name, ec))
        return exeDir / name;
    return installed;
}

std::filesystem::path findLocaleDir(const std::filesystem::path& exeDir) {
    std::error_code ec;
    if (std::filesystem::is_directory(exeDir / "locale", ec))
        return exeDir / "locale";
    return (exeDir / ".." / "share" / "locale").lexically_normal();
}

std::filesystem::path defaultDataDir() {
    // A relative value is passed over as if unset, so the data folder does not depend on where the
    // program was started.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return std::filesystem::path(xdg) / "wrenfold";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::filesystem::path(home) / ".local" / "share" / "wrenfold";
    return std::filesystem::temp_directory_path() / "wrenfold";
}

}  // namespace wf
