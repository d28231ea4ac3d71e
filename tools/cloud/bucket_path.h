#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace wf {

// Maps a request path as received (still percent-encoded) to a file under `root`, or nothing when
// the path is not inside `mount` or could leave the folder. Each segment is decoded on its own, so
// an encoded "/" or "\" cannot join segments, and ".", "..", empty segments (absolute paths,
// "//", a trailing "/") and NUL are refused outright. Symbolic links that lead out of the root
// are refused too.
std::optional<std::filesystem::path> resolveBucketFile(const std::filesystem::path& root,
                                                       std::string_view mount, std::string_view rawPath);

}  // namespace wf
