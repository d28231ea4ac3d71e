// The download and removal that the two lesson browsers share; what each does with the unpacked
// entries (root-level pages, the index list, its own view) stays with the screen.

#include "lessons/lesson_download.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "catalogue/storage_layout.h"
#include "engine/log.h"
#include "lessons/lesson_entry_rules.h"
#include "lessons/lesson_packages.h"
#include "lessons/lesson_paths.h"
#include "platform/http_client.h"
#include "platform/preferences.h"
#include "platform/zip_reader.h"
#include "services/app_services.h"
#include "services/fetch.h"
#include "services/text_files.h"
#include "services/zip_unpacker.h"

namespace fs = std::filesystem;

namespace wf {

namespace {

constexpr long HTTP_NOT_FOUND = 404;
constexpr long HTTP_GONE = 410;

// Why the request brought no archive, as the popup says it.
std::string requestFailure(const HttpRequestHandle& www) {
    if (www.outcome() == HttpOutcome::HttpError) {
        if (www.statusCode() == HTTP_NOT_FOUND || www.statusCode() == HTTP_GONE)
            return "The lesson package was not found at " + www.request().url + ".";
        return "The server did not hand over the lesson package: " + www.error() + ".";
    }
    return "No connection to the server: " + www.error() + ".";
}

}  // namespace

Routine downloadLessonPackage(const AppServices* services, std::string url, LessonDownloadWatch watch,
                              std::function<void(Result<std::vector<std::string>> files)> ended) {
    auto end = [&](Result<std::vector<std::string>> result) {
        if (ended)
            ended(std::move(result));
    };
    const std::string name = packageNameFromUrl(url);
    if (const std::optional<std::string> refusal = packageNameRefusal(name)) {
        Log::error("Webrequest refused: " + withControlsShown(url) + ": " + *refusal);
        end(Error{"This address cannot be a lesson package: " + *refusal + "."});
        co_return;
    }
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
    auto cancelled = [&] { return watch.cancelled && *watch.cancelled; };
    FetchWatch requestWatch;
    // The whole archive is held in memory: one above the limit is stopped as soon as its size shows,
    // announced or received, instead of filling the memory first.
    requestWatch.eachFrame = [&](HttpRequestHandle& handle) {
        int64_t announced = 0;
        if (const std::optional<std::string> length = handle.responseHeader("Content-Length"))
            announced = std::atoll(length->c_str());
        const bool stop =
            tooLarge(std::max<int64_t>(announced, static_cast<int64_t>(handle.bytesReceived()))) ||
            cancelled();
        if (stop && client) {
            client->abort(handle);
            return;
        }
        if (watch.progress)
            watch.progress(handle.progress(), handle.bytesReceived());
    };
    std::optional<std::string> body;
    std::string failure;
    {
        // The request and its copy of the reply go with this block.
        Fetch request(client, HttpRequest::get(url), std::move(requestWatch));
        if (Result<Reply> reply = co_await request)
            body = reply->body();
        else
            failure = request.handle() ? requestFailure(*request.handle()) : "No connection to the server.";
    }
    if (cancelled()) {
        Log::info("Webrequest cancelled: " + url);
        end(Error{"The download was cancelled."});
        co_return;
    }
    // A reply that arrived within one frame was never watched.
    if (refused || (body && tooLarge(static_cast<int64_t>(body->size())))) {
        end(Error{"The lesson package is larger than the " + std::to_string(megabytes) +
                  " MB a lesson package may have."});
        co_return;
    }
    if (!body) {
        end(Error{failure});
        co_return;
    }
    if (body->empty()) {
        Log::error("UnZipToDestination: the reply is empty");
        end(Error{"This is not a ZIP archive: the server sent nothing."});
        co_return;
    }

    ZipReader* zip = services ? services->zip : nullptr;
    Result<std::unique_ptr<ZipArchive>> opened =
        zip ? zip->openBytes(std::vector<std::uint8_t>(body->begin(), body->end()))
            : Result<std::unique_ptr<ZipArchive>>(Error{"No ZIP reader"});
    body.reset();
    if (!opened) {
        Log::error("UnZipToDestination: " + opened.error());
        end(Error{"This is not a ZIP archive: " + opened.error() + "."});
        co_return;
    }
    const std::vector<std::string> ownedBefore =
        readTextFileToList(joinPath(services->dataRoot, packageFilesList(name))).valueOr({});
    Result<std::vector<std::string>> files =
        unzipLessonArchive(std::move(*opened), services->dataRoot, ownedBefore);
    if (!files)
        Log::error("UnZipToDestination: " + files.error());
    end(std::move(files));
}

Result<std::vector<std::string>> unzipLessonArchive(std::unique_ptr<ZipArchive> archive,
                                                    const std::string& dest,
                                                    const std::vector<std::string>& ownedBefore) {
    const std::vector<std::string> readerFolders = catalogueReaderFolders(dest);
    const std::vector<ZipEntry> entries = archive->entries();
    std::vector<std::string> files;
    // The files written by this run: never listed if it stops, so they go with it.
    std::vector<fs::path> landed;
    auto stop = [&](Error why) -> Result<std::vector<std::string>> {
        std::error_code ec;
        for (const fs::path& file : landed)
            if (fs::is_regular_file(fs::symlink_status(file, ec)))
                fs::remove(file, ec);
        return why;
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& storedName = entries[i].name;
        if (ZipUnpacker::isSkipped(storedName))
            continue;
        if (const std::optional<std::string> refusal = lessonEntryRefusal(storedName, readerFolders)) {
            Log::error("Refused entry " + withControlsShown(storedName) + ": " + *refusal);
            continue;
        }
        const Result<fs::path> extracted = archive->extract(i, dest);
        if (extracted) {
            Log::info("unzipped " + storedName);
            files.push_back(storedName);
            if (!entries[i].isDirectory)
                landed.push_back(*extracted);
            continue;
        }
        Log::error(extracted.error());
        if (extracted.errorKind() == ErrorKind::DiskFull)
            return stop(
                Error{"There is no room on the disk for the lesson package: " + extracted.error() + ".",
                      ErrorKind::DiskFull});
        if (extracted.errorKind() == ErrorKind::Oversized)
            return stop(
                Error{"The lesson package is damaged: " + extracted.error() + ".", ErrorKind::Oversized});
        // What was there before stays this package's own when it was its own before.
        if (std::find(ownedBefore.begin(), ownedBefore.end(), storedName) != ownedBefore.end())
            files.push_back(storedName);
    }
    return files;
}

bool removeLessonPackage(const AppServices& services, const std::string& lessonId) {
    Preferences* prefs = services.preferences;
    if (!prefs || !prefs->hasKey(PACKAGES_PREF))
        return false;
    // A package still listed keeps its files, so the list never names one whose files are gone.
    if (Result<> unlisted = removePackage(*prefs, lessonId); !unlisted) {
        Log::error("removeLessonContents: " + lessonId + " stays: " + unlisted.error());
        return false;
    }

    const std::string& root = services.dataRoot;
    const std::string filesList = joinPath(root, packageFilesList(lessonId));
    std::error_code ec;
    if (fs::exists(filesList, ec)) {
        // A list that cannot be read names nothing to delete; the list itself still goes.
        const std::vector<std::string> named = readTextFileToList(filesList).valueOr({});
        const std::vector<std::string> readerFolders = catalogueReaderFolders(root);
        for (const std::string& entry : named) {
            // A list written before the lesson rules held may still name the app's own files.
            if (const std::optional<std::string> refusal = lessonEntryRefusal(entry, readerFolders)) {
                Log::warning("removeLessonContents: not deleting " + withControlsShown(entry) + ": " +
                             *refusal);
                continue;
            }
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
