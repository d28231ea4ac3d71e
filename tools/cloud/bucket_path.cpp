/*
 * Splits the raw path at "/", decodes and checks each segment, and only then asks the file system
 * whether the result is a regular file whose canonical path still lies below the canonical root.
 */
#include "cloud/bucket_path.h"

#include <httplib.h>

#include <string>

namespace wf {
namespace {

bool safeSegment(const std::string& segment) {
    if (segment.empty() || segment == "." || segment == "..")
        return false;
    // The length 3 is needed because the set contains a NUL, which would end a plain literal
    // early.
    return segment.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// Compares whole path components, so /srv/bucket2 is not inside /srv/bucket. Both paths must be
// canonical.
bool isInside(const std::filesystem::path& root, const std::filesystem::path& file) {
    auto [rootEnd, fileIt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    return rootEnd == root.end();
}

}  // namespace

std::optional<std::filesystem::path> resolveBucketFile(const std::filesystem::path& root,
                                                       std::string_view mount, std::string_view rawPath) {
    if (root.empty() || !rawPath.starts_with(mount) || rawPath.substr(mount.size(), 1) != "/")
        return std::nullopt;
    std::string_view rest = rawPath.substr(mount.size() + 1);
    std::filesystem::path file = root;
    while (true) {
        size_t slash = rest.find('/');
        // Decoding after the split turns "a%2Fb" into one segment with a "/", which safeSegment
        // refuses.
        std::string segment = httplib::detail::decode_url(std::string(rest.substr(0, slash)), false);
        if (!safeSegment(segment))
            return std::nullopt;
        file /= std::filesystem::u8path(segment);
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return std::nullopt;
    auto realRoot = std::filesystem::canonical(root, ec);
    if (ec)
        return std::nullopt;
    auto realFile = std::filesystem::canonical(file, ec);
    if (ec || !isInside(realRoot, realFile))
        return std::nullopt;
    return file;
}

}  // namespace wf
