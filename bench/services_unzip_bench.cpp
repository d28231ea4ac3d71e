// UnZipToDestination with frames ticked back to back on the real clock: a 500-entry, about 30 MB
// reader archive against libzip extracting the same archive in a plain loop with the same durable
// writes (temporary file, fsync, rename, fsync of the folder; interleaved pairs),
// the longest frame of the same unpacking in an engine whose frames run on a manual clock as the
// headless program's do, and the longest frame while one 100 MB entry is unpacked, stored and
// deflated, against the 16.7 ms frame budget.
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "big_entry.h"
#include "durable_extract.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"
#include "paired.h"
#include "platform/libzip_reader.h"
#include "services/base_utils_mono.h"

namespace fs = std::filesystem;

namespace {

class Host : public wf::Cloneable<Host, wf::BaseUtilsMono> {};

constexpr int ENTRIES = 500;
constexpr double BUDGET = 1.0 / 60;

// Like a reader: ten page folders of pictures, sounds and pages; text-like entries deflated,
// noise-like ones (already compressed media) stored. About 30 MB.
bool makeReaderArchive(const fs::path& file) {
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr)
        return false;
    std::vector<std::string> contents;
    contents.reserve(ENTRIES);
    unsigned seed = 4711;
    for (int i = 0; i < ENTRIES; ++i) {
        const std::string folder = "assets/page" + std::to_string(i / 50) + "/";
        if (i % 50 == 0) {
            zip_dir_add(archive, folder.c_str(), 0);
            continue;
        }
        std::string data(static_cast<std::size_t>(20000 + (i * 7919) % 100000), '\0');
        for (char& c : data) {
            seed = seed * 1103515245u + 12345u;
            c = (i % 3 == 0) ? static_cast<char>('a' + (seed >> 16) % 12) : static_cast<char>(seed >> 16);
        }
        contents.push_back(std::move(data));
        zip_source_t* source = zip_source_buffer(archive, contents.back().data(), contents.back().size(), 0);
        const std::string name = folder + "file" + std::to_string(i) + (i % 3 == 0 ? ".html" : ".png");
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, 0);
        if (index < 0) {
            zip_discard(archive);
            return false;
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 i % 3 == 0 ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    return zip_close(archive) == 0;
}

struct Unpacked {
    double seconds = 0, longestFrame = 0;
    std::size_t listed = 0;
};

// Frames ticked back to back until the list arrives; `engine` decides which clocks run them.
Unpacked unpackOverFrames(wf::Engine& engine, const fs::path& archiveFile, const fs::path& out,
                          const fs::path& log) {
    Unpacked u;
    wf::LibzipReader reader;
    // The app logs every entry; so does the bench, to a file as the desktop app does.
    wf::FileSink* sink = wf::Log::addSink<wf::FileSink>(log.string());
    Host* host = engine.createObject("host")->addComponent<Host>();
    std::optional<std::size_t> done;
    u.seconds = wf::bench::timed([&] {
        wf::Result<std::unique_ptr<wf::ZipArchive>> opened = reader.openFile(archiveFile);
        if (!opened)
            return;
        host->UnZipToDestination(std::move(*opened), out.string(),
                                 [&](const std::vector<std::string>& names) { done = names.size(); });
        // Bounded by time, not frames: with inflation on its own thread a frame can be almost
        // free, so a frame count runs out long before a large archive is in.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (!done && std::chrono::steady_clock::now() < giveUp)
            u.longestFrame = std::max(u.longestFrame, wf::bench::timed([&] { engine.tick(BUDGET); }));
    });
    wf::Log::removeSink(sink);
    engine.destroy(host->gameObject());
    u.listed = done.value_or(0);
    fs::remove_all(out);
    return u;
}

// The reference: the same archive through libzip in a plain loop, each file written durably.
double plainExtract(const fs::path& archiveFile, const fs::path& out, int& failures) {
    const double seconds =
        wf::bench::timed([&] { failures += !wf::bench::durableExtract(archiveFile, out); });
    fs::remove_all(out);
    return seconds;
}

}  // namespace

int main() {
    const fs::path root = fs::temp_directory_path() / ("wf-unzip-bench-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    const fs::path readerArchive = root / "reader.zip";
    if (!makeReaderArchive(readerArchive)) {
        std::fprintf(stderr, "cannot build the archive\n");
        return 1;
    }
    int failures = 0;

    const auto whole = wf::bench::paired(
        7,
        [&] {
            wf::Engine engine;  // the steady clock: the batches measure real time
            const Unpacked u = unpackOverFrames(engine, readerArchive, root / "app", root / "log.txt");
            failures += u.listed != static_cast<std::size_t>(ENTRIES);
            return u.seconds;
        },
        [&] { return plainExtract(readerArchive, root / "plain", failures); });
    wf::bench::row("UnZipToDestination, 500 entries, 30 MB, frames back to back",
                   "libzip in a plain loop, each file written durably as the app does", whole, "<= 1.3x");

    std::vector<double> headless;
    for (int run = 0; run < 5; ++run) {
        // Frames on a manual clock that stands still inside a frame, batches on the real one.
        wf::Engine engine(std::make_shared<wf::ManualClock>(), 1, std::make_shared<wf::SteadyClock>());
        const Unpacked u = unpackOverFrames(engine, readerArchive, root / "headless", root / "log.txt");
        failures += u.listed != static_cast<std::size_t>(ENTRIES);
        headless.push_back(u.longestFrame / BUDGET);
    }
    wf::bench::row("longest frame, headless engine, 500-entry archive", "16.7 ms frame budget",
                   wf::bench::summarise(headless), "<= 1.0x");

    for (bool deflated : {false, true}) {
        const fs::path big = root / "big.zip";
        if (!wf::bench::addBigEntry(big, ZIP_CREATE | ZIP_TRUNCATE, deflated)) {
            std::fprintf(stderr, "cannot build the 100 MB archive\n");
            return 1;
        }
        std::vector<double> longest;
        for (int run = 0; run < 3; ++run) {
            wf::Engine engine;
            const Unpacked u = unpackOverFrames(engine, big, root / "big", root / "log.txt");
            failures += u.listed != 1;
            longest.push_back(u.longestFrame / BUDGET);
        }
        wf::bench::row(std::string("longest frame while unpacking one 100 MB entry, ") +
                           (deflated ? "deflated" : "stored"),
                       "16.7 ms frame budget", wf::bench::summarise(longest), "<= 1.0x");
        fs::remove(big);
    }
    fs::remove_all(root);
    if (failures != 0) {
        std::printf("unzip: %d runs did not list every entry or failed to write\n", failures);
        return 1;
    }
    return 0;
}
