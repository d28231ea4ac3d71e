#include "lessons/lesson_paths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "catalogue/storage_layout.h"

namespace fs = std::filesystem;

namespace wf {

std::optional<std::string> pathInsideRoot(const std::string& root, std::string_view relative) {
    if (relative.find('\0') != std::string_view::npos || !staysInside(relative))
        return std::nullopt;
    const std::string joined = joinPath(root, relative);
    // Links are followed as far as the name exists on disk; the rest is taken as written.
    std::error_code ec;
    const fs::path realRoot = fs::weakly_canonical(root, ec);
    if (ec)
        return std::nullopt;
    const fs::path realTarget = fs::weakly_canonical(joined, ec);
    if (ec)
        return std::nullopt;
    auto rootEnd = realRoot.begin();
    // A trailing separator leaves an empty last part, which any target matches.
    for (auto it = realRoot.begin(); it != realRoot.end(); ++it)
        if (!it->empty())
            rootEnd = std::next(it);
    const auto [r, t] = std::mismatch(realRoot.begin(), rootEnd, realTarget.begin(), realTarget.end());
    if (r != rootEnd)
        return std::nullopt;
    return joined;
}

}  // namespace wf
