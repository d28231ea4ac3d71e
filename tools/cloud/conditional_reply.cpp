/*
 * Decides how a file request with conditions or a range is answered, without sending anything
 * itself. validatorsOf() reads a file's state from disk; notModified() and answerRange() compare
 * header values with that state. A header that cannot be understood leads to the full answer
 * rather than to an error.
 */
#include "cloud/conditional_reply.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <ranges>

namespace wf {
namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The number must fill the whole text: "12x", "-1" and a value too large for 64 bits all fail.
bool parseWhole(std::string_view text, std::uint64_t& out) {
    if (text.empty())
        return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// "If-None-Match" compares weakly: a "W/" prefix on either side is ignored.
std::string_view opaqueTag(std::string_view tag) {
    tag = trimmed(tag);
    if (tag.starts_with("W/"))
        tag.remove_prefix(2);
    return tag;
}

}  // namespace

std::optional<FileValidators> validatorsOf(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        return std::nullopt;
    char tag[64];
    // The nanoseconds are padded to nine hex digits so they cannot run into the seconds. Size
    // 4096, seconds 0x65000000 and 500 ns give "1000-650000000000001f4", quotes included.
    std::snprintf(tag, sizeof tag, "\"%llx-%llx%09lx\"", static_cast<unsigned long long>(info.st_size),
                  static_cast<unsigned long long>(info.st_mtim.tv_sec),
                  static_cast<long>(info.st_mtim.tv_nsec));
    return FileValidators{tag, httpDate(info.st_mtim.tv_sec), info.st_mtim.tv_sec};
}

std::string httpDate(std::time_t seconds) {
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[40];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
    return text;
}

std::optional<std::time_t> parseHttpDate(std::string_view text) {
    const std::string copy(trimmed(text));
    std::tm utc{};
    // Just this one date form is accepted, and text left over after "GMT" makes it invalid.
    const char* end = ::strptime(copy.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &utc);
    if (end == nullptr || *end != '\0')
        return std::nullopt;
    // timegm() reads the fields as UTC; mktime() would shift them by the local time zone.
    return ::timegm(&utc);
}

bool notModified(const FileValidators& file, std::optional<std::string_view> ifNoneMatch,
                 std::optional<std::string_view> ifModifiedSince) {
    if (ifNoneMatch) {
        for (auto part : std::views::split(*ifNoneMatch, ',')) {
            std::string_view tag = opaqueTag(std::string_view(part.begin(), part.end()));
            if (tag == "*" || tag == opaqueTag(file.etag))
                return true;
        }
        return false;
    }
    if (ifModifiedSince) {
        std::optional<std::time_t> since = parseHttpDate(*ifModifiedSince);
        // Both sides are whole seconds, so a file changed at 10.7 s counts as unmodified since
        // second 10. An unreadable date gives false, hence the full file.
        return since && file.modifiedSeconds <= *since;
    }
    return false;
}

RangeAnswer answerRange(std::uint64_t size, const FileValidators& file, std::optional<std::string_view> range,
                        std::optional<std::string_view> ifRange) {
    if (!range)
        return {};
    if (ifRange) {
        // A range may only go on what the client holds, so If-Range compares strongly: the exact
        // tag, or exactly the date the file carries.
        std::string_view condition = trimmed(*ifRange);
        // A weak tag can never match here, since the file's own tag begins with a quote and not
        // with "W/".
        bool same = condition.starts_with('"') || condition.starts_with("W/")
                        ? condition == file.etag
                        : condition == file.lastModified;
        if (!same)
            return {};
    }
    std::string_view asked = trimmed(*range);
    if (!asked.starts_with("bytes="))
        return {};
    asked.remove_prefix(6);
    if (asked.find(',') != std::string_view::npos)
        return {};
    const size_t dash = asked.find('-');
    if (dash == std::string_view::npos)
        return {};
    const std::string_view from = trimmed(asked.substr(0, dash));
    const std::string_view to = trimmed(asked.substr(dash + 1));
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    if (from.empty()) {
        // "bytes=-N": the last N bytes.
        std::uint64_t suffix = 0;
        if (!parseWhole(to, suffix))
            return {};
        if (suffix == 0 || size == 0)
            return {RangeAnswer::Unsatisfiable};
        // For 1000 bytes, "-200" gives 800 to 999, and "-5000" is capped to the whole file, 0 to
        // 999. The test above keeps size - 1 from wrapping round at zero.
        return {RangeAnswer::Part, size - std::min(suffix, size), size - 1};
    }
    if (!parseWhole(from, first))
        return {};
    if (to.empty()) {
        // An empty file gets 0 instead of a wrapped value; the `first >= size` test below then
        // rejects it.
        last = size == 0 ? 0 : size - 1;
    } else if (!parseWhole(to, last) || last < first) {
        return {};
    }
    if (first >= size)
        return {RangeAnswer::Unsatisfiable};
    // For 1000 bytes, "900-5000" ends at 999, while "1000-" was already turned away as
    // unsatisfiable.
    return {RangeAnswer::Part, first, std::min(last, size - 1)};
}

}  // namespace wf
