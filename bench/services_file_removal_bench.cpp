// removeFilesInDir over 2,000 small files, frames ticked back to back with the real clock, against
// `rm` of the same files, in the same run. Prints the best total time of each and their ratio.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "services/base_utils_mono.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

class Host : public wf::Cloneable<Host, wf::BaseUtilsMono> {};

constexpr int FILES = 2000;
constexpr int ROUNDS = 5;

// A reader-like folder: files spread over a few subfolders, listed in files.txt.
std::vector<std::string> makeFiles(const fs::path& folder) {
    fs::remove_all(folder);
    std::vector<std::string> names;
    for (int i = 0; i < FILES; ++i) {
        const std::string dir = "page" + std::to_string(i / 200);
        fs::create_directories(folder / dir);
        names.push_back(dir + "/file" + std::to_string(i) + ".png");
        std::ofstream(folder / names.back(), std::ios::binary) << std::string(200 + i % 300, 'x');
    }
    std::ofstream list(folder / "files.txt", std::ios::binary);
    for (const std::string& n : names)
        list << n << '\n';
    return names;
}

double seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main() {
    const fs::path root = fs::temp_directory_path() / ("wf-removal-bench-" + std::to_string(::getpid()));
    const fs::path folder = root / "reader";

    double app = std::numeric_limits<double>::max();
    long frames = 0;
    for (int r = 0; r < ROUNDS; ++r) {
        makeFiles(folder);
        wf::Engine engine(std::make_shared<wf::SteadyClock>(), 1);
        auto* host = engine.createObject("host")->addComponent<Host>();
        bool done = false;
        long ticks = 0;
        const auto start = Clock::now();
        host->removeFilesInDir(folder.string(), [&] { done = true; });
        while (!done && ticks < 1000000) {
            engine.tick(1.0 / 60);
            ++ticks;
        }
        const double took = seconds(start);
        if (!done || fs::exists(folder / "files.txt")) {
            std::fprintf(stderr, "removal did not finish\n");
            return 1;
        }
        if (took < app) {
            app = took;
            frames = ticks;
        }
    }

    double rm = std::numeric_limits<double>::max();
    for (int r = 0; r < ROUNDS; ++r) {
        makeFiles(folder);
        // The same files and the list, one rm process fed by xargs from the list.
        const std::string cmd = "cd '" + folder.string() + "' && xargs rm -f < files.txt && rm -f files.txt";
        const auto start = Clock::now();
        if (std::system(cmd.c_str()) != 0) {
            std::fprintf(stderr, "rm failed\n");
            return 1;
        }
        rm = std::min(rm, seconds(start));
        if (fs::exists(folder / "files.txt")) {
            std::fprintf(stderr, "rm left the list\n");
            return 1;
        }
    }
    fs::remove_all(root);

    std::printf("removeFilesInDir, %d files: %.2f ms over %ld frames\n", FILES, app * 1e3, frames);
    std::printf("rm of the same files:       %.2f ms\n", rm * 1e3);
    std::printf("ratio removeFilesInDir / rm: %.2f\n", app / rm);
    return 0;
}
