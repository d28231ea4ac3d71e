// removeFilesInDir over 2,000 small files, frames ticked back to back with the real clock, against
// a plain loop doing the same durable steps (interleaved pairs; neither side starts a process).
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "paired.h"
#include "platform/atomic_file.h"
#include "services/base_utils_mono.h"

namespace fs = std::filesystem;

namespace {

class Host : public wf::Cloneable<Host, wf::BaseUtilsMono> {};

constexpr int FILES = 2000;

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

// removeFilesInDir with frames ticked back to back until its callback.
double appRemoval(const fs::path& folder, bool& finished) {
    makeFiles(folder);
    wf::Engine engine(std::make_shared<wf::SteadyClock>(), 1);
    auto* host = engine.createObject("host")->addComponent<Host>();
    bool done = false;
    const double seconds = wf::bench::timed([&] {
        host->removeFilesInDir(folder.string(), [&] { done = true; });
        for (long ticks = 0; !done && ticks < 1000000; ++ticks)
            engine.tick(1.0 / 60);
    });
    finished = finished && done && !fs::exists(folder / "files.txt") && !fs::exists(folder / "removing.txt");
    return seconds;
}

// The same steps in a plain loop: the list read and renamed aside, the folder synced, each listed
// file and its temporary name unlinked, the record unlinked, the folder synced again.
double plainRemoval(const fs::path& folder, bool& finished) {
    makeFiles(folder);
    const double seconds = wf::bench::timed([&] {
        std::vector<std::string> names;
        std::ifstream list(folder / "files.txt");
        for (std::string line; std::getline(list, line);)
            names.push_back(line);
        const fs::path removing = folder / "removing.txt";
        finished = finished && ::rename((folder / "files.txt").c_str(), removing.c_str()) == 0;
        wf::syncFolder(folder);
        for (const std::string& name : names) {
            const fs::path file = folder / name;
            ::unlink(file.c_str());
            ::unlink((file.parent_path() / ("." + file.filename().string() + ".wf-part")).c_str());
        }
        ::unlink(removing.c_str());
        wf::syncFolder(folder);
    });
    finished = finished && !fs::exists(folder / "page0/file0.png");
    return seconds;
}

}  // namespace

int main() {
    const fs::path root = fs::temp_directory_path() / ("wf-removal-bench-" + std::to_string(::getpid()));
    const fs::path folder = root / "reader";
    bool finished = true;
    const wf::bench::Ratio ratio = wf::bench::paired(
        7, [&] { return appRemoval(folder, finished); }, [&] { return plainRemoval(folder, finished); });
    fs::remove_all(root);
    wf::bench::row("removeFilesInDir, 2,000 files, frames back to back",
                   "the same renames, unlinks and folder syncs in a plain loop", ratio, "<= 1.3x");
    if (!finished) {
        std::printf("removal: a run did not remove every file\n");
        return 1;
    }
    return 0;
}
