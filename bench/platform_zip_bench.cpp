// Extraction of a 500-entry archive through the ZIP adapter, one synchronous extract() per entry,
// against libzip extracting the same archive in a plain loop with the same durable writes
// (interleaved pairs; neither side starts a process).
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "durable_extract.h"
#include "paired.h"
#include "platform/libzip_reader.h"

namespace {

// 500 entries like a reader's: pages, pictures and sounds in a few folders, most compressed.
bool makeArchive(const std::filesystem::path& file, std::vector<std::string>& contents) {
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        return false;
    }
    contents.reserve(500);
    unsigned seed = 12345;
    for (int i = 0; i < 500; ++i) {
        const int folder = i / 50;
        if (i % 50 == 0) {
            zip_dir_add(archive, ("page" + std::to_string(folder) + "/").c_str(), 0);
            continue;
        }
        std::string data(static_cast<std::size_t>(4000 + (i * 397) % 60000), '\0');
        for (char& c : data) {
            seed = seed * 1103515245u + 12345u;
            // Half text-like (compressible), half noise, as pages and pictures are.
            c = (i % 2 == 0) ? static_cast<char>('a' + (seed >> 16) % 8) : static_cast<char>(seed >> 16);
        }
        contents.push_back(std::move(data));
        zip_source_t* source = zip_source_buffer(archive, contents.back().data(), contents.back().size(), 0);
        const std::string name = "page" + std::to_string(folder) + "/file" + std::to_string(i) + ".bin";
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, 0);
        if (index < 0) {
            zip_discard(archive);
            return false;
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 i % 2 == 0 ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    return zip_close(archive) == 0;
}

// The adapter's extract() for every entry, one call each, as an unpacking in one go does.
double adapterExtract(const std::filesystem::path& archiveFile, const std::filesystem::path& out,
                      int& failures) {
    const double seconds = wf::bench::timed([&] {
        wf::LibzipReader reader;
        wf::Result<std::unique_ptr<wf::ZipArchive>> opened = reader.openFile(archiveFile);
        if (!opened) {
            ++failures;
            return;
        }
        for (std::size_t i = 0; i < (*opened)->entries().size(); ++i)
            failures += !(*opened)->extract(i, out);
    });
    std::filesystem::remove_all(out);
    return seconds;
}

}  // namespace

int main() {
    const auto dir = std::filesystem::temp_directory_path() / ("wf-zip-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::vector<std::string> contents;
    const auto archive = dir / "reader.zip";
    if (!makeArchive(archive, contents)) {
        std::fprintf(stderr, "cannot build the archive\n");
        return 1;
    }
    int failures = 0;
    const wf::bench::Ratio ratio = wf::bench::paired(
        7, [&] { return adapterExtract(archive, dir / "adapter", failures); },
        [&] {
            const double seconds =
                wf::bench::timed([&] { failures += !wf::bench::durableExtract(archive, dir / "plain"); });
            std::filesystem::remove_all(dir / "plain");
            return seconds;
        });
    std::filesystem::remove_all(dir);
    wf::bench::row("ZIP adapter extracting 500 entries, one extract call each",
                   "libzip in a plain loop, each file written durably as the adapter does", ratio, "<= 1.2x");
    if (failures != 0) {
        std::printf("zip: %d extractions failed\n", failures);
        return 1;
    }
    return 0;
}
