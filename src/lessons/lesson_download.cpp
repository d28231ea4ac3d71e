// The download and removal that the two lesson browsers share; what each does with the unpacked
// entries (root-level pages, the index list, its own view) stays with the screen.

#include "lessons/lesson_download.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "catalogue/storage_layout.h"
#include "engine/log.h"
#include "lessons/lesson_packages.h"
#include "lessons/lesson_paths.h"
#include "platform/http_client.h"
#include "platform/preferences.h"
#include "platform/zip_reader.h"
#include "services/app_services.h"
#include "services/text_files.h"
#include "services/unzip_to_destination.h"
#include "services/web_request_runner.h"

namespace fs = std::filesystem;

namespace wf {

Routine downloadLessonPackage(const AppServices* services, std::string url,
                              std::function<void(std::vector<std::string> files)> unpacked) {
    Log::info("SendingWebRequest: " + url);
    HttpClient* client = services ? services->http : nullptr;
    const int megabytes = services ? services->config.lessonPackageMaxMegabytes : 0;
    const int64_t limit = static_cast<int64_t>(megabytes) * 1024 * 1024;
    bool refused = false;
    auto tooLarge = [&](int64_t bytes) {
        if (limit <= 0 || bytes <= limit || refused)
            return false;
        refused = true;
        Log::error("Webrequest refused: " + url + " is larger than the " + std::to_string(megabytes) +
                   " MB a lesson package may have (lessonPackageMaxMegabytes)");
        return true;
    };
    RequestHooks hooks;
    // The whole archive is held in memory: one above the limit is stopped as soon as its size shows,
    // announced or received, instead of filling the memory first.
    hooks.eachFrame = [&](HttpRequestHandle& handle) {
        int64_t announced = 0;
        if (const std::optional<std::string> length = handle.responseHeader("Content-Length"))
            announced = std::atoll(length->c_str());
        if (tooLarge(std::max<int64_t>(announced, static_cast<int64_t>(handle.bytesReceived()))) && client)
            client->abort(handle);
    };

    std::optional<std::string> body;
    co_await runWebRequest(
        client, HttpRequest::get(url), [&](const HttpRequestHandle& www) { body = www.body(); }, nullptr,
        std::move(hooks));
    // A reply that arrived within one frame was never watched.
    if (!body || refused || tooLarge(static_cast<int64_t>(body->size())))
        co_return;

    ZipReader* zip = services ? services->zip : nullptr;
    Result<std::unique_ptr<ZipArchive>> opened =
        zip ? zip->openBytes(std::vector<std::uint8_t>(body->begin(), body->end()))
            : Result<std::unique_ptr<ZipArchive>>(Error{"No ZIP reader"});
    body.reset();
    if (!opened) {
        Log::error("UnZipToDestination: " + opened.error());
        co_return;
    }
    std::vector<std::string> files = unzipLessonArchive(std::move(*opened), services->dataRoot);
    if (unpacked)
        unpacked(std::move(files));
}

std::vector<std::string> unzipLessonArchive(std::unique_ptr<ZipArchive> archive, const std::string& dest) {
    return unzipAllNow(
        std::move(archive), dest,
        [](const std::string& storedName, const std::string&, const Result<std::filesystem::path>& result) {
            if (result)
                Log::info("unzipped " + storedName);
            else
                Log::error(result.error());
        });
}

bool removeLessonPackage(const AppServices& services, const std::string& lessonId) {
    Preferences* prefs = services.preferences;
    if (!prefs || !prefs->hasKey(PACKAGES_PREF))
        return false;
    removePackage(*prefs, lessonId);

    const std::string& root = services.dataRoot;
    const std::string filesList = joinPath(root, packageFilesList(lessonId));
    std::error_code ec;
    if (fs::exists(filesList, ec)) {
        // A list that cannot be read names nothing to delete; the list itself still goes.
        const std::vector<std::string> named = readTextFileToList(filesList).valueOr({});
        for (const std::string& entry : named) {
            // The list comes from an archive: a name that leads out of the data root is not ours
            // to delete.
            const std::optional<std::string> path = pathInsideRoot(root, entry);
            if (!path) {
                Log::warning("removeLessonContents: not deleting " + entry +
                             ", it lies outside the data folder");
                continue;
            }
            if (fs::is_regular_file(fs::symlink_status(*path, ec)) && !fs::remove(*path, ec) && ec)
                Log::warning("removeLessonContents: " + entry + ": " + ec.message());
        }
        fs::remove(filesList, ec);
    }
    return true;
}

}  // namespace wf
