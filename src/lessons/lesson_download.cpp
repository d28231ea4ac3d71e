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
#include "engine/time.h"
#include "lessons/lesson_changes.h"
#include "lessons/lesson_entry_rules.h"
#include "lessons/lesson_packages.h"
#include "lessons/lesson_paths.h"
#include "platform/http_client.h"
#include "platform/preferences.h"
#include "platform/zip_reader.h"
#include "services/app_services.h"
#include "services/fetch.h"
#include "services/frame_budget.h"
#include "services/text_files.h"
#include "services/unpack_limits.h"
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

// The entries of one archive unpacked under the data root, one at a time, by the lesson rules.
class LessonUnzip {
  public:
    LessonUnzip(std::unique_ptr<ZipArchive> archive, std::string dest, std::vector<std::string> ownedBefore)
        : m_archive(std::move(archive)),
          m_dest(std::move(dest)),
          m_ownedBefore(std::move(ownedBefore)),
          m_readerFolders(catalogueReaderFolders(m_dest)),
          m_entries(m_archive->entries()) {}

    bool done() const { return m_next >= m_entries.size(); }
    std::vector<std::string> takeFiles() { return std::move(m_files); }

    // What the unpacking may write that is not on disk yet: the entries it would unpack and the
    // root-level pages they give.
    std::vector<std::string> namesToRecord() const {
        std::vector<std::string> names;
        auto addIfNew = [&](const std::string& name) {
            const std::optional<std::string> path = pathInsideRoot(m_dest, name);
            std::error_code ec;
            if (path && !fs::exists(fs::symlink_status(*path, ec)))
                names.push_back(name);
        };
        for (const ZipEntry& entry : m_entries) {
            if (ZipUnpacker::isSkipped(entry.name) || lessonEntryRefusal(entry.name, m_readerFolders))
                continue;
            addIfNew(entry.name);
            if (const std::optional<std::string> page = rootLevelPageName(entry.name))
                addIfNew(*page);
        }
        return names;
    }

    // Handles the next entry; a full disk, or an entry that inflates past its declared size, stops
    // the unpacking with that error.
    Result<> step() {
        const std::size_t i = m_next++;
        const std::string& storedName = m_entries[i].name;
        if (ZipUnpacker::isSkipped(storedName))
            return {};
        if (const std::optional<std::string> refusal = lessonEntryRefusal(storedName, m_readerFolders)) {
            Log::error("Refused entry " + withControlsShown(storedName) + ": " + *refusal);
            return {};
        }
        const Result<fs::path> extracted = m_archive->extract(i, m_dest);
        if (extracted) {
            Log::info("unzipped " + storedName);
            m_files.push_back(storedName);
            return {};
        }
        Log::error(extracted.error());
        if (extracted.errorKind() == ErrorKind::DiskFull)
            return Error{"There is no room on the disk for the lesson package: " + extracted.error() + ".",
                         ErrorKind::DiskFull};
        if (extracted.errorKind() == ErrorKind::Oversized)
            return Error{"The lesson package is damaged: " + extracted.error() + ".", ErrorKind::Oversized};
        // What was there before stays this package's own when it was its own before.
        if (std::find(m_ownedBefore.begin(), m_ownedBefore.end(), storedName) != m_ownedBefore.end())
            m_files.push_back(storedName);
        return {};
    }

  private:
    std::unique_ptr<ZipArchive> m_archive;
    std::string m_dest;
    std::vector<std::string> m_ownedBefore;
    std::vector<std::string> m_readerFolders;
    std::vector<ZipEntry> m_entries;
    std::vector<std::string> m_files;
    std::size_t m_next = 0;
};

// The limits' refusal as the popup says it.
Error limitsRefusal(const Error& refused) {
    if (refused.kind == ErrorKind::DiskFull)
        return Error{"There is no room on the disk for the lesson package: " + refused.text + ".",
                     ErrorKind::DiskFull};
    return Error{"The lesson package is damaged: " + refused.text + ".", ErrorKind::Oversized};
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
    const std::string& root = services->dataRoot;
    if (const Result<> allowed =
            checkUnpackLimits(**opened, freeBytesAt(root), UnpackLimits::fromConfig(services->config));
        !allowed) {
        Log::error("UnZipToDestination: " + allowed.error());
        end(limitsRefusal(allowed.failure()));
        co_return;
    }
    LessonUnzip unzip(std::move(*opened), root,
                      readTextFileToList(joinPath(root, packageFilesList(name))).valueOr({}));
    // Before a byte is written, the record names all of it: a crash from here on leaves a record
    // that the next start undoes.
    if (const Result<> recorded = recordLessonInstalling(root, name, unzip.namesToRecord()); !recorded) {
        Log::error("UnZipToDestination: " + recorded.error());
        end(Error{"There is no room on the disk for the lesson package: " + recorded.error() + ".",
                  recorded.errorKind()});
        co_return;
    }
    while (!unzip.done()) {
        Result<> stepped;
        if (watch.time) {
            const FrameBudget budget(*watch.time, FRAME_BATCH_SECONDS);
            do {
                stepped = unzip.step();
            } while (stepped && !unzip.done() && !budget.spent());
        } else {
            stepped = unzip.step();
        }
        if (!stepped) {
            // What it wrote goes again, since no list will name it.
            Log::error("UnZipToDestination: " + stepped.error());
            undoLessonInstalling(*services, name);
            end(stepped.failure());
            co_return;
        }
        if (watch.time && !unzip.done()) {
            co_await nextFrame();
            if (cancelled()) {
                Log::info("Webrequest cancelled: " + url);
                undoLessonInstalling(*services, name);
                end(Error{"The download was cancelled."});
                co_return;
            }
        }
    }
    end(unzip.takeFiles());
}

Result<> listLessonPackage(const AppServices& services, const std::string& url,
                           std::vector<std::string> files, const std::vector<std::string>* pages) {
    const std::string name = packageNameFromUrl(url);
    const std::string& root = services.dataRoot;
    if (pages)
        files.insert(files.end(), pages->begin(), pages->end());
    std::string joined;
    for (const std::string& f : files)
        joined += f;
    Log::info("Files List " + url + " -> " + joined);

    Result<> written = root.empty() ? Result<>(Error{"no data folder"})
                                    : writeToTextFile(files, joinPath(root, packageFilesList(name)));
    if (written && pages)
        written = writeToTextFile(*pages, joinPath(root, packageIndexList(name)));
    if (!written)
        Log::error("Download of " + url + " not listed: cannot write its lists: " + written.error());
    else if (services.preferences && !(written = appendPackage(*services.preferences, name)))
        Log::error("Download of " + url + " not listed: " + written.error());
    if (!written) {
        undoLessonInstalling(services, name);
        return Error{"The lesson package " + name + " could not be kept: " + written.error() + "."};
    }
    completeLessonInstalling(root, name);
    return {};
}

bool removeLessonPackage(const AppServices& services, const std::string& lessonId, bool withIndexList) {
    Preferences* prefs = services.preferences;
    if (!prefs || !prefs->hasKey(PACKAGES_PREF))
        return false;
    const std::string& root = services.dataRoot;
    const std::string filesList = joinPath(root, packageFilesList(lessonId));
    const std::string record = lessonRemovingRecord(root, lessonId);
    // The list moves into the record before anything goes, so a kill leaves a removal the next
    // start finishes instead of files no list names.
    std::error_code ec;
    bool recorded = false;
    if (fs::exists(filesList, ec)) {
        fs::create_directories(fs::path(record).parent_path(), ec);
        fs::rename(filesList, record, ec);
        recorded = !ec;
        if (ec)
            Log::warning("removeLessonContents: cannot record the removal of " + lessonId + ": " +
                         ec.message());
    }
    // A package still listed keeps its files, so the list never names one whose files are gone.
    if (Result<> unlisted = removePackage(*prefs, lessonId); !unlisted) {
        Log::error("removeLessonContents: " + lessonId + " stays: " + unlisted.error());
        if (recorded)
            fs::rename(record, filesList, ec);
        return false;
    }
    const std::string named = recorded ? record : filesList;
    // A list that cannot be read names nothing to delete; the list itself still goes.
    if (fs::exists(named, ec))
        deleteLessonFiles(root, readTextFileToList(named).valueOr({}));
    if (withIndexList)
        fs::remove(joinPath(root, packageIndexList(lessonId)), ec);
    fs::remove(named, ec);
    return true;
}

}  // namespace wf
