#pragma once

// What the window benches share: a display of their own, the stand-in, the program's settings
// pointed at it, the per-frame figures the program and the bare windows write, and the memory of
// a process with everything it started.
#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"

namespace wf::bench {

inline constexpr const char* SIZE = "1280x720";

// The program measured; WF_BENCH_PROGRAM names another build of it, to compare two side by side.
inline std::string program() {
    const char* other = std::getenv("WF_BENCH_PROGRAM");
    return other != nullptr && *other != '\0' ? other : WF_BINARY_DIR "/wrenfold";
}

struct Frame {
    double at = 0, tick = 0, draw = 0, gap = 0;
    // The main thread's CPU time and fresh-page faults from this frame's start to the next's.
    double cpu = 0;
    long faults = 0;
};

inline std::vector<Frame> framesOf(const std::filesystem::path& file) {
    std::istringstream in(readText(file));
    std::string line;
    std::vector<Frame> frames;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        long n = 0;
        Frame f;
        if (std::sscanf(line.c_str(), "%ld %lf %lf %lf %lf %lf %ld", &n, &f.at, &f.tick, &f.draw, &f.gap,
                        &f.cpu, &f.faults) >= 5)
            frames.push_back(f);
    }
    return frames;
}

inline double millisSinceEpoch(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(t.time_since_epoch()).count();
}

// Milliseconds from starting the process to the end of its first drawn frame; 0 when none drew.
inline double toFirstFrame(const std::vector<Frame>& frames, std::chrono::steady_clock::time_point started) {
    for (const Frame& f : frames) {
        if (f.draw > 0)
            return f.at + f.tick + f.draw - millisSinceEpoch(started);
    }
    return 0;
}

// Proportional set size of `root` and all its descendants, in bytes.
// The text of a file under /proc, or "" when its process ended while it was read (the read then
// fails with ESRCH, which the stream reports by throwing).
inline std::string procText(const std::string& path) {
    try {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return {};
    }
}

inline long treePss(pid_t root) {
    std::vector<std::pair<pid_t, pid_t>> parents;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* e = readdir(proc)) {
            const pid_t pid = std::atoi(e->d_name);
            if (pid <= 0)
                continue;
            const std::string text = procText("/proc/" + std::to_string(pid) + "/stat");
            const size_t close = text.rfind(')');
            if (close == std::string::npos)
                continue;
            char state = 0;
            int ppid = 0;
            if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &ppid) == 2)
                parents.emplace_back(pid, ppid);
        }
        closedir(proc);
    }
    std::vector<pid_t> tree{root};
    for (size_t i = 0; i < tree.size(); ++i) {
        for (const auto& [pid, ppid] : parents) {
            if (ppid == tree[i])
                tree.push_back(pid);
        }
    }
    long bytes = 0;
    for (pid_t pid : tree) {
        std::istringstream rollup(procText("/proc/" + std::to_string(pid) + "/smaps_rollup"));
        std::string line;
        while (std::getline(rollup, line)) {
            if (line.rfind("Pss:", 0) == 0)
                bytes += std::stol(line.substr(4)) * 1024;
        }
    }
    return bytes;
}

struct Display {
    explicit Display(const std::filesystem::path& dir)
        : server(dir / "xvfb.out",
                 {"Xvfb", "-displayfd", "1", "-screen", "0", "1280x720x24", "-nolisten", "tcp"}) {
        const std::string number = server.firstLine(20);
        if (!number.empty())
            env = "DISPLAY=:" + number;
    }
    ChildProcess server;
    std::string env;
};

// wrenfold-cloud on a port of its own, serving `bucket`; its first line says where.
inline ChildProcess standIn(const std::filesystem::path& dir, const std::filesystem::path& bucket) {
    return ChildProcess(dir / "cloud.out", {WF_BINARY_DIR "/tools/cloud/wrenfold-cloud", "--settings",
                                            WF_SOURCE_DIR "/config/cloud-local.json", "--port", "0",
                                            "--bucket", bucket.string()});
}

// The deployment settings with every service address moved to the stand-in at `url`.
inline std::string settingsFor(const std::string& url) {
    std::string settings = readText(WF_SOURCE_DIR "/config/wrenfold.json");
    const std::string deployed = "http://127.0.0.1:8640";
    for (size_t at = settings.find(deployed); at != std::string::npos;
         at = settings.find(deployed, at + url.size()))
        settings.replace(at, deployed.size(), url);
    return settings;
}

}  // namespace wf::bench
