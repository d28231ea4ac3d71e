/*
 * Judges from an archive's declared sizes and the device's free space whether an unpacking, or the
 * download before it, has room. The unpack check holds the declared sum first against a multiple
 * of the archive's own size, then, with the spare added, against the free space; the download
 * bound takes the same spare off. Sums and products stop at the 64-bit maximum, so a huge size
 * never reads as a small wrapped one. Unknown free space travels as an absent value.
 */
#include "services/unpack_limits.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

#include "catalogue/app_config.h"
#include "platform/http_client.h"
#include "platform/zip_reader.h"
#include "services/zip_unpacker.h"

namespace wf {

namespace {

// Compares with the maximum less `b`, which cannot wrap, instead of testing the sum afterwards.
std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max()
                                                             : a + b;
}

std::uint64_t saturatingMul(std::uint64_t a, std::uint64_t b) {
    return b != 0 && a > std::numeric_limits<std::uint64_t>::max() / b
               ? std::numeric_limits<std::uint64_t>::max()
               : a * b;
}

std::string megabytes(std::uint64_t bytes) {
    // Whole megabytes and the tenth apart: a tenth of a megabyte is no whole number of bytes, and
    // dividing by a rounded one drifts (a tebibyte read 1048582.0 MB).
    constexpr std::uint64_t MB = 1024 * 1024;
    // 1572864 bytes give 1 whole and 524288 * 10 / 1048576 = 5, so "1.5 MB". The tenth is cut off,
    // not rounded.
    return std::to_string(bytes / MB) + "." + std::to_string(bytes % MB * 10 / MB) + " MB";
}

}  // namespace

UnpackLimits UnpackLimits::fromConfig(const AppConfig& config) {
    UnpackLimits limits;
    // A negative setting counts as 0 before the cast, which would turn it into a huge unsigned
    // number. The shift makes bytes of megabytes.
    limits.spareBytes = static_cast<std::uint64_t>(std::max(config.unpackSpareMegabytes, 0)) << 20;
    limits.maxRatio = static_cast<std::uint64_t>(std::max(config.unpackMaxRatio, 1));
    return limits;
}

std::uint64_t declaredUnpackedBytes(const ZipArchive& archive) {
    std::uint64_t total = 0;
    for (const ZipEntry& entry : archive.entries()) {
        if (!entry.isDirectory && !ZipUnpacker::isSkipped(entry.name))
            total = saturatingAdd(total, entry.size);
    }
    return total;
}

Result<> checkUnpackLimits(const ZipArchive& archive, std::optional<std::uint64_t> freeBytes,
                           const UnpackLimits& limits) {
    const std::uint64_t declared = declaredUnpackedBytes(archive);
    // With the default limits a 1 MB archive may declare 100 MB, while a 100 KB one, under 10 MB
    // by the ratio, gets the 64 MB floor.
    const std::uint64_t allowed =
        std::max(saturatingMul(archive.byteSize(), limits.maxRatio), limits.ratioFreeBytes);
    // Asked before the disk space, so an archive that fails both checks is reported as Oversized.
    if (declared > allowed) {
        return Error{"Archive Error: archive is not what it claims: " + megabytes(archive.byteSize()) +
                         " that would unpack to " + megabytes(declared),
                     ErrorKind::Oversized};
    }
    // An exact fit passes: the spare is still left whole.
    if (freeBytes && saturatingAdd(declared, limits.spareBytes) > *freeBytes) {
        return Error{"Disk Error: not enough space: unpacking needs " + megabytes(declared) + " and " +
                         megabytes(limits.spareBytes) + " to spare, " + megabytes(*freeBytes) + " are free",
                     ErrorKind::DiskFull};
    }
    return {};
}

std::optional<std::uint64_t> freeBytesAt(const std::string& folder) {
    std::error_code ec;
    const std::filesystem::space_info space = std::filesystem::space(folder, ec);
    if (ec)
        return std::nullopt;
    return static_cast<std::uint64_t>(space.available);
}

std::optional<std::uint64_t> downloadRoomAt(const std::string& folder, const UnpackLimits& limits) {
    const std::optional<std::uint64_t> free = freeBytesAt(folder);
    if (!free)
        return std::nullopt;
    // Compared before subtracting, since the unsigned difference would wrap. Here 0 means no room,
    // while an absent value means unknown.
    return *free > limits.spareBytes ? *free - limits.spareBytes : 0;
}

std::string withRoomTold(const std::string& error, std::optional<std::uint64_t> room,
                         const UnpackLimits& limits) {
    // The case is recognised by its text, so `room` must be the very value the request was bounded
    // with; free space measured anew may differ and not match.
    if (!room || error.find(replyTooLarge(*room)) == std::string::npos)
        return error;
    return "Disk Error: not enough space: the download is larger than the " + megabytes(*room) +
           " free beyond the " + megabytes(limits.spareBytes) + " to spare";
}

}  // namespace wf
