/*
 * Turns the command line into AppOptions, or into an exit code when the program should not start.
 * CLI11 checks each flag by itself and writes most values straight into the options; the size, the
 * crash trial and the platform are taken as text and converted after parsing. The options are
 * handed out at the very end, so a result without them means that the caller should leave with
 * exitCode.
 */
#include "shell/app/app_options.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "platform/command_line.h"
#include "scenes/scene_registry.h"

namespace wf {

// Splits at the first "x" or "X". For "1280x720" that is index 4: the first number is read from
// characters 0 to 3 and the second from character 5 to the end.
std::optional<std::pair<int, int>> parseSize(const std::string& text) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        return std::nullopt;
    int w = 0, h = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto rw = std::from_chars(begin, begin + x, w);
    const auto rh = std::from_chars(begin + x + 1, end, h);
    // Each number must use up its whole half. This refuses "1280x720px", where reading stops at
    // "p", and "x720", whose first half has no digits.
    if (rw.ec != std::errc() || rw.ptr != begin + x || rh.ec != std::errc() || rh.ptr != end)
        return std::nullopt;
    constexpr int MAX_SIDE = 16384;
    if (w < 1 || h < 1 || w > MAX_SIDE || h > MAX_SIDE)
        return std::nullopt;
    return std::pair{w, h};
}

ParsedCommandLine parseCommandLine(int argc, const char* const* argv) {
    AppOptions o;
    std::string size = "1280x720";
    std::string platform = "desktop";
    CLI::App app{"Wrenfold, a library of phonics readers for young children.", "wrenfold"};
    app.set_version_flag("--version", "wrenfold " WF_VERSION_TEXT);
    app.add_option("--config", o.configFile,
                   "Settings file (JSON), read last: its members override those of the shipped "
                   "defaults, /etc/wrenfold/wrenfold.json and $XDG_CONFIG_HOME/wrenfold/wrenfold.json")
        ->check(CLI::ExistingFile);
    app.add_option("--data-dir", o.dataDir,
                   "Folder for downloaded readers and preferences; default: $XDG_DATA_HOME/wrenfold, "
                   "or ~/.local/share/wrenfold without XDG_DATA_HOME");
    app.add_option("--assets", o.assetsDir, "Built-in assets folder")->check(CLI::ExistingDirectory);
    // The option handles are kept because their counts tell later whether the user gave the flag;
    // the value alone cannot, since it starts out as the default.
    CLI::Option* sizeOption =
        app.add_option("--size", size,
                       "Window or picture size in pixels, WxH (default for a window: its last size)")
            ->capture_default_str();
    app.add_option("--log", o.logFile, "Also write the log to this file");
    CLI::Option* sceneOption =
        app.add_option("--scene", o.scene, "Screen to start on: " + defaultSceneRegistry().namesText())
            ->capture_default_str();
    app.add_flag("--headless", o.headless, "Run frames without a window, at a fixed 1/60 s step");

    // What automation and trials need, kept apart from what a user would set.
    const std::string testing = "Testing";
    app.add_option("--script", o.scriptFile, "Automation script to run, one command per line")
        ->check(CLI::ExistingFile)
        ->group(testing);
    std::string crashAt;
    app.add_option("--crash-at-log", crashAt,
                   "Crash trials: kill the program outright at the Nth log line holding TEXT (N:TEXT)")
        ->group(testing);
    app.add_option("--platform", platform, "Platform to report: desktop, android or ios")
        ->check(CLI::IsMember({"desktop", "android", "ios"}))
        ->capture_default_str()
        ->group(testing);
    app.add_option("--frame-stats", o.frameStatsFile,
                   "Write each window frame's engine tick, draw and gap since the frame before to this file")
        ->group(testing);

    ParsedCommandLine out;
    // A value here means that parsing already settled the outcome, so the options stay empty.
    if (const auto stop = parseOrExit(app, argc, argv)) {
        out.exitCode = *stop;
        return out;
    }
    const auto wh = parseSize(size);
    if (!wh) {
        std::cerr << "--size: expected WxH such as 1280x720, got \"" << size << "\"\n";
        out.exitCode = EXIT_USAGE;
        return out;
    }
    if (!crashAt.empty()) {
        const size_t colon = crashAt.find(':');
        int count = 0;
        // Without a colon, find gives npos, and the min keeps the end pointer inside the string.
        // The test below then refuses the text.
        const auto parsedCount =
            std::from_chars(crashAt.data(), crashAt.data() + std::min(colon, crashAt.size()), count);
        // The missing colon is tested first, so the later terms can rely on a real index.
        // "3:Deleting" gives count 3 and the text "Deleting"; "3:", ":Deleting" and "0:Deleting"
        // are all refused. The split is at the first colon, so the text may hold more of them.
        if (colon == std::string::npos || colon + 1 >= crashAt.size() || parsedCount.ec != std::errc() ||
            parsedCount.ptr != crashAt.data() + colon || count < 1) {
            std::cerr << "--crash-at-log: expected N:TEXT such as 3:Deleting, got \"" << crashAt << "\"\n";
            out.exitCode = EXIT_USAGE;
            return out;
        }
        o.crashAtCount = count;
        o.crashAtText = crashAt.substr(colon + 1);
    }
    o.width = wh->first;
    o.height = wh->second;
    o.sizeGiven = sizeOption->count() > 0;
    o.sceneGiven = sceneOption->count() > 0;
    static const std::map<std::string, AppPlatform> platforms = {{"desktop", AppPlatform::LinuxPlayer},
                                                                 {"android", AppPlatform::Android},
                                                                 {"ios", AppPlatform::IPhonePlayer}};
    // at() finds an entry for whatever arrives here, because the IsMember check on the flag admits
    // just these three names. A new platform has to be added in both places.
    o.platform = platforms.at(platform);
    out.options = o;
    return out;
}

}  // namespace wf
