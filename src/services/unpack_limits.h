#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/result.h"

namespace wf {

struct AppConfig;
class ZipArchive;

// What an archive may ask of the disk before a byte of it is unpacked. The sizes its entries
// declare are what the check counts on; the unpacker stops an entry that writes more.
struct UnpackLimits {
    // Room that must stay free on the device once every entry is written.
    std::uint64_t spareBytes = 50ull << 20;
    // The declared sizes may add up to at most this many times the archive's own size...
    std::uint64_t maxRatio = 100;
    // ...unless they stay below this, which no archive can make dangerous (small archives of text
    // easily inflate a hundredfold).
    std::uint64_t ratioFreeBytes = 64ull << 20;

    // The settings' unpackSpareMegabytes and unpackMaxRatio.
    static UnpackLimits fromConfig(const AppConfig& config);
};

// The sum of the declared sizes of the entries that would be written (skipped entries and
// folders left out), saturating instead of wrapping.
std::uint64_t declaredUnpackedBytes(const ZipArchive& archive);

// Whether `archive` may be unpacked onto a device with `freeBytes` available (absent: not known,
// not checked). A refusal's text is for the caller's onError: "Disk Error: " ("not enough space",
// ErrorKind::DiskFull) or "Archive Error: " ("archive is not what it claims", ErrorKind::Oversized).
Result<> checkUnpackLimits(const ZipArchive& archive, std::optional<std::uint64_t> freeBytes,
                           const UnpackLimits& limits);

// The bytes available to the app on the device holding `folder`; absent when it cannot be told.
std::optional<std::uint64_t> freeBytesAt(const std::string& folder);

// The most an archive download into `folder` may bring (a request's maxBodyBytes): the free space
// less the spare that unpacking must leave. An archive past it could never be unpacked there, and
// a reply without end would fill the device. Absent when the free space cannot be told.
std::optional<std::uint64_t> downloadRoomAt(const std::string& folder, const UnpackLimits& limits);
// A download's error text, told as the disk's when the download was stopped at that room:
// "Disk Error: not enough space: ..." as the unpacking's own check says it.
std::string withRoomTold(const std::string& error, std::optional<std::uint64_t> room,
                         const UnpackLimits& limits);

}  // namespace wf
