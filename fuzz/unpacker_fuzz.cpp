// An archive as the bucket may send it, unpacked from a buffer into a folder that has a sentinel
// file beside it: whatever the bytes, nothing may be written outside the folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/libzip_reader.h"
#include "services/unpack_limits.h"
#include "services/zip_unpacker.h"

namespace fs = std::filesystem;

namespace {

const fs::path& workFolder() {
    static const fs::path folder = [] {
        const fs::path f = fs::temp_directory_path() / ("wf-fuzz-unpacker-" + std::to_string(::getpid()));
        fs::create_directories(f / "dest");
        std::ofstream(f / "sentinel.txt") << "outside";
        return f;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& work = workFolder();
    wf::LibzipReader reader;
    wf::Result<std::unique_ptr<wf::ZipArchive>> opened =
        reader.openBytes(std::string(reinterpret_cast<const char*>(data), size));
    if (!opened)
        return 0;
    // The app refuses what would not fit; here a megabyte is the room there is.
    wf::UnpackLimits limits;
    limits.ratioFreeBytes = 1 << 20;
    if (!wf::checkUnpackLimits(**opened, std::uint64_t{1} << 20, limits))
        return 0;
    wf::ZipUnpacker unpacker(
        std::move(*opened), (work / "dest").string(),
        [](const std::string&, const std::string&, const wf::Result<std::filesystem::path>&) {});
    unpacker.runToEnd();

    std::ifstream sentinel(work / "sentinel.txt");
    const std::string kept{std::istreambuf_iterator<char>(sentinel), std::istreambuf_iterator<char>()};
    const auto beside = std::distance(fs::directory_iterator(work), fs::directory_iterator{});
    if (kept != "outside" || beside != 2)
        std::abort();
    fs::remove_all(work / "dest");
    fs::create_directories(work / "dest");
    return 0;
}
