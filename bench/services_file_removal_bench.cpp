// removeFilesInDir over 2,000 small files, frames ticked back to back with the real clock, against
// a plain loop doing the same durable steps (interleaved pairs; neither side starts a process).
// On a disk shared with other work a pair now and then meets the writeback of the files its set-up
// made, or another program's journal commit, and one side of it takes half as long again; so the
// row takes many short pairs, each side first in turn, and the same pairs also run in a
// memory-backed folder, where only the work of the code itself is timed. The program's log sinks
// are there as in the program, since a removal logs a line per file.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"
#include "paired.h"
#include "platform/atomic_file.h"
#include "services/base_utils_mono.h"

namespace fs = std::filesystem;

namespace {

class Host : public wf::Cloneable<Host, wf::BaseUtilsMono> {};

constexpr int FILES = 2000;
constexpr int PAIRS = 15;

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
// file and its temporary name unlinked, the record unlinked, the folder synced again; the line
// the program logs for each file it deletes written to standard error and to `logFile`.
double plainRemoval(const fs::path& folder, int logFile, bool& finished) {
    makeFiles(folder);
    auto deleteLogged = [&](const fs::path& file) {
        const std::string line = "[info] Deleting " + file.string() + "\n";
        ::unlink(file.c_str());
        finished = ::write(STDERR_FILENO, line.data(), line.size()) > 0 &&
                   ::write(logFile, line.data(), line.size()) > 0 && finished;
    };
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
            deleteLogged(file);
            ::unlink((file.parent_path() / ("." + file.filename().string() + ".wf-part")).c_str());
        }
        deleteLogged(removing);
        wf::syncFolder(folder);
    });
    finished = finished && !fs::exists(folder / "page0/file0.png");
    return seconds;
}

// Pairs run below `root`; false in `finished` when a run left a file behind.
wf::bench::Ratio removalPairs(const fs::path& root, int logFile, bool& finished) {
    const fs::path folder = root / "reader";
    const wf::bench::Ratio ratio = wf::bench::paired(
        PAIRS, [&] { return appRemoval(folder, finished); },
        [&] { return plainRemoval(folder, logFile, finished); }, wf::bench::Order::EachFirstInTurn);
    fs::remove_all(root);
    return ratio;
}

}  // namespace

int main() {
    const std::string name = "wf-removal-bench-" + std::to_string(::getpid());
    // The program writes each line to its standard error and to its log file; here standard error
    // goes to a file as well, so that the bench's own output stays readable.
    const fs::path logs = fs::temp_directory_path() / (name + "-logs");
    fs::create_directories(logs);
    const int standardError = ::dup(STDERR_FILENO);
    const int errorFile = ::open((logs / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(errorFile, STDERR_FILENO);
    ::close(errorFile);
    wf::Log::addSink<wf::StderrSink>();
    wf::Log::addSink<wf::FileSink>((logs / "app.log").string());
    const int logFile = ::open((logs / "app.log").c_str(), O_WRONLY | O_APPEND);
    bool finished = true;
    wf::bench::row("removeFilesInDir, 2,000 files, frames back to back",
                   "the same renames, unlinks, log lines and folder syncs in a plain loop",
                   removalPairs(fs::temp_directory_path() / name, logFile, finished), "<= 1.3x");
    if (const fs::path memory = "/dev/shm"; fs::is_directory(memory)) {
        wf::bench::row("removeFilesInDir, 2,000 files, frames back to back, memory-backed folder",
                       "the same renames, unlinks, log lines and folder syncs in a plain loop",
                       removalPairs(memory / name, logFile, finished), "<= 1.3x");
    } else {
        std::printf("removal: no memory-backed folder at /dev/shm; its row is left out\n");
    }
    wf::Log::clearSinks();
    ::close(logFile);
    ::dup2(standardError, STDERR_FILENO);
    ::close(standardError);
    fs::remove_all(logs);
    if (!finished) {
        std::printf("removal: a run did not remove every file\n");
        return 1;
    }
    return 0;
}
