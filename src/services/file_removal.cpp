#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "catalogue/storage_layout.h"
#include "engine/log.h"
#include "engine/time.h"
#include "services/base_utils_mono.h"
#include "services/loading_overlay.h"

namespace fs = std::filesystem;

namespace wf {

namespace {

// Frame budget of one batch, in seconds of real time.
constexpr double REMOVAL_BUDGET = 0.01;

// A list entry may only name something below the folder: the list comes from an archive, which
// must not be able to delete files elsewhere by listing "../x" or "/x".
bool staysInside(std::string_view entry) {
    if (entry.empty())
        return false;
    const fs::path p(entry);
    if (p.has_root_name() || p.has_root_directory())
        return false;
    int depth = 0;
    for (const fs::path& part : p) {
        if (part == "..") {
            if (--depth < 0)
                return false;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
    }
    return true;
}

void removeListedFile(const std::string& path, std::string_view entry) {
    if (!staysInside(entry))
        return;
    const std::string location = joinPath(path, entry);
    std::error_code ec;
    if (!fs::is_regular_file(location, ec))
        return;
    Log::info("Deleting " + location);
    if (!fs::remove(location, ec) && ec)
        Log::warning("Deleting " + location + " failed: " + ec.message());
}

}  // namespace

void BaseUtilsMono::removeFilesInDir(const std::string& path, Callback callBack) {
    const std::string listFile = filesListPath(path);
    std::error_code ec;
    if (!fs::is_regular_file(listFile, ec)) {
        Log::info("REmovingFiles : " + listFile + " NOT EXISTS!");
        return;
    }
    std::vector<std::string> entries = readTextFileToList(listFile, ec);
    if (ec) {
        // Deleting the list without its entries would leave the files behind untracked.
        Log::warning("REmovingFiles : " + listFile + " unreadable: " + ec.message());
        return;
    }
    if (LoadingOverlay* screen = loadingScreen.get())
        screen->show(0);
    entries.emplace_back(FILES_LIST_NAME);

    auto fn = std::make_shared<StepFn>();
    *fn = [this, self = fn.get(), path, entries = std::move(entries), i = size_t{0},
           callBack = std::move(callBack)]() mutable {
        if (i < entries.size()) {
            const FrameBudget budget(time(), REMOVAL_BUDGET);
            do {
                removeListedFile(path, entries[i]);
                ++i;
            } while (!budget.spent() && i < entries.size());
            if (LoadingOverlay* screen = loadingScreen.get())
                screen->show(static_cast<float>(i) / static_cast<float>(entries.size()));
            return;
        }
        if (LoadingOverlay* screen = loadingScreen.get())
            screen->hide();
        removeStep(self);
        if (callBack)
            callBack();
    };
    appendStep(fn);
}

}  // namespace wf
