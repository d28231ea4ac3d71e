// MainO's download: the archive into memory, extraction in one go, the root-level pages, the two
// lists and the package list; and removal of a package.

#include <filesystem>
#include <system_error>

#include "catalogue/storage_layout.h"
#include "engine/log.h"
#include "lessons/lesson_packages.h"
#include "lessons/lesson_paths.h"
#include "lessons/main_o.h"
#include "platform/http_client.h"
#include "platform/preferences.h"
#include "platform/zip_reader.h"
#include "services/app_services.h"
#include "services/text_files.h"
#include "services/unzip_to_destination.h"
#include "services/web_request_runner.h"

namespace fs = std::filesystem;

namespace wf {

namespace {

std::string concatenated(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts)
        out += p;
    return out;
}

}  // namespace

int64_t MainO::maxPackageBytes() const {
    const int megabytes = m_services ? m_services->config.lessonPackageMaxMegabytes : 0;
    return static_cast<int64_t>(megabytes) * 1024 * 1024;
}

Routine MainO::_startDownload(std::string url) {
    Log::info("SendingWebRequest: " + url);
    HttpClient* client = m_services ? m_services->http : nullptr;
    const int64_t limit = maxPackageBytes();
    bool refused = false;
    auto tooLarge = [&](int64_t bytes) {
        if (limit <= 0 || bytes <= limit || refused)
            return false;
        refused = true;
        Log::error("Webrequest refused: " + url + " is larger than the " +
                   std::to_string(limit / (1024 * 1024)) +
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

    ZipReader* zip = m_services ? m_services->zip : nullptr;
    ZipOpenResult opened;
    if (zip)
        opened = zip->openBytes(std::vector<std::uint8_t>(body->begin(), body->end()));
    else
        opened.error = "No ZIP reader";
    body.reset();
    if (!opened.archive) {
        Log::error("UnZipToDestination: " + opened.error);
        co_return;
    }
    const std::string root = dataRoot();
    std::vector<std::string> files = UnZipToDestination(std::move(opened.archive), root);
    const std::vector<std::string> pages = autoGenerateRootLevelHtmls(root, files);
    files.insert(files.end(), pages.begin(), pages.end());
    Log::info("Files List " + url + " -> " + concatenated(files));

    const std::string name = packageNameFromUrl(url);
    // A package is listed only once both of its lists are on disk, so the lesson list never offers
    // one whose pages cannot be found.
    std::error_code ec;
    writeToTextFile(files, packageFilesList(name), ec);
    if (!ec)
        writeToTextFile(pages, packageIndexList(name), ec);
    if (ec) {
        Log::error("Download of " + url + " not listed: cannot write its lists: " + ec.message());
        co_return;
    }
    if (m_services && m_services->preferences)
        appendPackage(*m_services->preferences, name);
    showLessonsThumbs();
}

std::vector<std::string> MainO::UnZipToDestination(std::unique_ptr<ZipArchive> archive,
                                                   const std::string& dest) {
    return unzipAllNow(std::move(archive), dest,
                       [](const std::string& storedName, const std::string&, const ZipExtractResult& result) {
                           if (result.ok)
                               Log::info("unzipped " + storedName);
                           else
                               Log::error(result.error);
                       });
}

void MainO::removeLessonContents(const std::string& lessonId) {
    Preferences* prefs = m_services ? m_services->preferences : nullptr;
    if (!prefs || !prefs->hasKey(PACKAGES_PREF))
        return;
    removePackage(*prefs, lessonId);

    const std::string root = dataRoot();
    const std::string filesList = joinPath(root, packageFilesList(lessonId));
    std::error_code ec;
    if (fs::exists(filesList, ec)) {
        const std::vector<std::string> named = readTextFileToList(packageFilesList(lessonId), ec);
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
    fs::remove(joinPath(root, packageIndexList(lessonId)), ec);
}

std::vector<std::string> MainO::readTextFileToList(const std::string& fileName, std::error_code& ec) const {
    return wf::readTextFileToList(joinPath(dataRoot(), fileName), ec);
}

void MainO::writeToTextFile(const std::vector<std::string>& L, const std::string& fileName,
                            std::error_code& ec) const {
    wf::writeToTextFile(L, joinPath(dataRoot(), fileName), ec);
}

}  // namespace wf
