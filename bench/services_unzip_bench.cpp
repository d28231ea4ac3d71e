// UnZipToDestination over a 500-entry, about 30 MB reader archive, frames ticked back to back with
// the real clock, against `unzip -q` of the same archive in the same run. Prints the best total
// time of each and their ratio, and the longest frame against the 10 ms batch budget plus the
// slowest single entry.
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"
#include "platform/libzip_reader.h"
#include "services/base_utils_mono.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

class Host : public wf::Cloneable<Host, wf::BaseUtilsMono> {};

constexpr int ENTRIES = 500;
constexpr int ROUNDS = 5;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Like a reader: ten page folders of pictures, sounds and pages; text-like entries deflated,
// noise-like ones (already compressed media) stored. About 30 MB.
bool makeArchive(const fs::path& file, std::vector<std::string>& contents) {
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr)
        return false;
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

// Times each entry, to know what "one entry" costs at most.
class TimedArchive final : public wf::ZipArchive {
  public:
    TimedArchive(std::unique_ptr<wf::ZipArchive> inner, double& slowest)
        : m_inner(std::move(inner)), m_slowest(slowest) {}
    const std::vector<wf::ZipEntry>& entries() const override { return m_inner->entries(); }
    std::uint64_t byteSize() const override { return m_inner->byteSize(); }
    wf::ZipExtractResult extract(std::size_t index, const fs::path& folder) override {
        const auto start = Clock::now();
        wf::ZipExtractResult result = m_inner->extract(index, folder);
        m_slowest = std::max(m_slowest, seconds(Clock::now() - start));
        if (!result.ok)
            ++failures;
        return result;
    }
    int failures = 0;

  private:
    std::unique_ptr<wf::ZipArchive> m_inner;
    double& m_slowest;
};

}  // namespace

int main() {
    const fs::path root = fs::temp_directory_path() / ("wf-unzip-bench-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    const fs::path archiveFile = root / "readerArchive.zip";
    {
        std::vector<std::string> contents;
        if (!makeArchive(archiveFile, contents)) {
            std::fprintf(stderr, "cannot build the archive\n");
            return 1;
        }
    }

    double bestApp = 1e9;
    double bestUnzip = 1e9;
    double longestFrame = 0;
    double slowestEntry = 0;
    long frames = 0;
    std::size_t listed = 0;
    int failures = 0;
    wf::LibzipReader reader;
    for (int round = 0; round < ROUNDS; ++round) {
        const fs::path appOut = root / ("app" + std::to_string(round));
        const fs::path unzipOut = root / ("unzip" + std::to_string(round));
        {
            wf::Engine engine;  // the steady clock: the batches measure real time
            // The app logs every entry; so does the bench, to a file as the desktop app does.
            wf::FileSink* sink = wf::Log::addSink<wf::FileSink>((root / "log.txt").string());
            Host* host = engine.createObject("host")->addComponent<Host>();
            const auto start = Clock::now();
            wf::ZipOpenResult opened = reader.openFile(archiveFile);
            if (!opened.archive) {
                std::fprintf(stderr, "%s\n", opened.error.c_str());
                return 1;
            }
            auto timed = std::make_unique<TimedArchive>(std::move(opened.archive), slowestEntry);
            TimedArchive* probe = timed.get();
            std::optional<std::size_t> done;
            host->UnZipToDestination(std::move(timed), appOut.string(),
                                     [&](const std::vector<std::string>& names) { done = names.size(); });
            long roundFrames = 0;
            while (!done && roundFrames < 100000) {
                const auto frameStart = Clock::now();
                engine.tick(1.0 / 60.0);
                longestFrame = std::max(longestFrame, seconds(Clock::now() - frameStart));
                ++roundFrames;
            }
            bestApp = std::min(bestApp, seconds(Clock::now() - start));
            failures += probe->failures;
            wf::Log::removeSink(sink);
            frames = roundFrames;
            listed = done.value_or(0);
        }
        {
            const std::string command =
                "unzip -q '" + archiveFile.string() + "' -d '" + unzipOut.string() + "'";
            const auto start = Clock::now();
            if (std::system(command.c_str()) != 0)
                ++failures;
            bestUnzip = std::min(bestUnzip, seconds(Clock::now() - start));
        }
        fs::remove_all(appOut);
        fs::remove_all(unzipOut);
    }
    const auto archiveBytes = fs::file_size(archiveFile);
    fs::remove_all(root);

    std::printf(
        "unzip: %zu entries listed, archive %.1f MB, %ld frames, best of %d: UnZipToDestination %.3f s, "
        "unzip -q %.3f s\n",
        listed, static_cast<double>(archiveBytes) / 1e6, frames, ROUNDS, bestApp, bestUnzip);
    std::printf("unzip: UnZipToDestination / unzip -q = %.2fx (goal <= 1.3)\n", bestApp / bestUnzip);
    std::printf("unzip: longest frame %.2f ms, slowest entry %.2f ms (goal <= 10 ms + one entry = %.2f ms)\n",
                longestFrame * 1e3, slowestEntry * 1e3, 10.0 + slowestEntry * 1e3);
    if (failures != 0 || listed != static_cast<std::size_t>(ENTRIES)) {
        std::printf("unzip: %d failures\n", failures);
        return 1;
    }
    return 0;
}
