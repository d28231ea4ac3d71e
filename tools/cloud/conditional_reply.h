#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace wf {

// What identifies one state of a bucket file, so clients and caches can ask "has it changed?"
// and "send me the rest": a strong ETag built from the size and the modification time to the
// nanosecond, and the modification time as an HTTP date.
struct FileValidators {
    std::string etag;
    std::string lastModified;
    std::time_t modifiedSeconds = 0;
};

std::optional<FileValidators> validatorsOf(const std::filesystem::path& file);

std::string httpDate(std::time_t seconds);
std::optional<std::time_t> parseHttpDate(std::string_view text);

// True when the request's "If-None-Match" / "If-Modified-Since" say the client already holds
// this state; "If-None-Match", when present, decides alone.
bool notModified(const FileValidators& file, std::optional<std::string_view> ifNoneMatch,
                 std::optional<std::string_view> ifModifiedSince);

// How a "Range" header, with its "If-Range", applies to a file of `size` bytes.
struct RangeAnswer {
    enum Kind { Whole, Part, Unsatisfiable } kind = Whole;
    std::uint64_t first = 0;
    // Inclusive, as "Content-Range" writes it.
    std::uint64_t last = 0;
};

// One range of bytes only: several ranges, a syntax this does not know, or an "If-Range" that no
// longer names the file's state all get the whole file, which every client must accept.
RangeAnswer answerRange(std::uint64_t size, const FileValidators& file, std::optional<std::string_view> range,
                        std::optional<std::string_view> ifRange);

}  // namespace wf
