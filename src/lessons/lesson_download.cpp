// The download and removal that the two lesson browsers share; what each does with the unpacked
// entries (root-level pages, the index list, its own view) stays with the screen.

#include "lessons/lesson_download.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <unordered_set>

#include "catalogue/storage_layout.h"
#include "engine/log.h"
#include "engine/time.h"
#include "lessons/lesson_changes.h"
#include "lessons/lesson_entry_rules.h"
#include "lessons/lesson_packages.h"
#include "lessons/lesson_paths.h"
#include "lessons/names_on_disk.h"
#include "platform/background_commit.h"
#include "platform/http_client.h"
#include "platform/preferences.h"
#include "platform/translations.h"
#include "platform/zip_reader.h"
#include "services/app_services.h"
#include "services/fetch.h"
#include "services/install_plan.h"
#include "services/text_files.h"
#include "services/unpack_limits.h"
#include "services/until_landed.h"

namespace fs = std::filesystem;

namespace wf {

namespace {

constexpr long HTTP_NOT_FOUND = 404;
constexpr long HTTP_GONE = 410;

// Why the request brought no archive, as the popup says it.
std::string requestFailure(const HttpRequestHandle& www) {
    if (www.outcome() == HttpOutcome::HttpError) {
        if (www.statusCode() == HTTP_NOT_FOUND || www.statusCode() == HTTP_GONE)
            return trFormat("The lesson package was not found at {url}.", {{"url", www.request().url}});
        return trFormat("The server did not hand over the lesson package: {error}.",
                        {{"error", www.error()}});
    }
    return trFormat("No connection to the server: {error}.", {{"error", www.error()}});
}

// A lesson package's installation record (lesson_changes.h) and the lesson rules for its entries:
// they land under the data root beside the app's own files, so what the rules refuse is neither
// written nor listed, and only what this package wrote, or owned before, is listed.
class LessonInstall : public InstallRecord {
  public:
    LessonInstall(const AppServices& services, std::string name, PackageGround ground)
        : m_services(services),
          m_root(services.dataRoot),
          m_name(std::move(name)),
          m_ownedBefore(std::move(ground.ownedBefore)),
          m_levelFolders(std::move(ground.levelFolders)) {}

    // What the unpacking may write that is not on disk yet: the entries it would unpack and the
    // root-level pages they give.
    Namer namesToRecord() const override {
        return [root = m_root, levelFolders = m_levelFolders](const std::vector<ZipEntry>& entries) {
            std::vector<std::string> names;
            NamesOnDisk onDisk(root);
            auto addIfNew = [&](const std::string& name) {
                if (onDisk.isNewInside(name))
                    names.push_back(name);
            };
            for (const ZipEntry& entry : entries) {
                if (ZipUnpacker::isSkipped(entry.name) || lessonEntryRefusal(entry.name, levelFolders))
                    continue;
                addIfNew(entry.name);
                if (const std::optional<std::string> page = rootLevelPageName(entry.name))
                    addIfNew(*page);
            }
            return names;
        };
    }

    Writer writerOffTheFrame() const override {
        return [root = m_root, name = m_name](const std::vector<std::string>& names) {
            return recordLessonInstalling(root, name, names);
        };
    }

    ZipUnpacker::EntryRules entryRules() const {
        ZipUnpacker::EntryRules rules;
        rules.leavesOut = [levelFolders = m_levelFolders](const std::string& storedName) {
            const std::optional<std::string> refusal = lessonEntryRefusal(storedName, levelFolders);
            if (refusal)
                Log::error("Refused entry " + withControlsShown(storedName) + ": " + *refusal);
            return refusal.has_value();
        };
        rules.log = [](const std::string& storedName, const std::string&,
                       const Result<std::filesystem::path>& result) {
            if (result)
                Log::info("unzipped " + storedName);
            else
                Log::error(result.error());
        };
        // What was there before stays this package's own when it was its own before.
        rules.listsFailed = [ownedBefore = m_ownedBefore](const std::string& storedName) {
            return std::find(ownedBefore.begin(), ownedBefore.end(), storedName) != ownedBefore.end();
        };
        return rules;
    }

    // The screen completes it once the package is listed.
    void complete() override { completeLessonInstalling(m_root, m_name); }

  protected:
    Result<> write(const std::vector<std::string>& names) override {
        return recordLessonInstalling(m_root, m_name, names);
    }
    Routine undo() override { co_await undoLessonInstallingOffTheFrame(m_services, m_name); }

  private:
    const AppServices& m_services;
    std::string m_root;
    std::string m_name;
    std::vector<std::string> m_ownedBefore;
    std::vector<std::string> m_levelFolders;
};

// A failure of the installation as the popup says it, logged as the lesson browsers log it.
Error lessonFailure(InstallStep step, const Error& cause, const std::string& url) {
    const Error noRoom{
        trFormat("There is no room on the disk for the lesson package: {error}.", {{"error", cause.text}}),
        ErrorKind::DiskFull};
    const Error damaged{trFormat("The lesson package is damaged: {error}.", {{"error", cause.text}}),
                        ErrorKind::Oversized};
    switch (step) {
        case InstallStep::Open:
            Log::error("UnZipToDestination: " + cause.text);
            return Error{trFormat("This is not a ZIP archive: {error}.", {{"error", cause.text}})};
        case InstallStep::Limits:
            Log::error("UnZipToDestination: " + cause.text);
            return cause.kind == ErrorKind::DiskFull ? noRoom : damaged;
        case InstallStep::Record:
            Log::error("UnZipToDestination: " + cause.text);
            return Error{noRoom.text, cause.kind};
        case InstallStep::Unpack:
        case InstallStep::List: {
            const Error& worded = cause.kind == ErrorKind::Oversized ? damaged : noRoom;
            Log::error("UnZipToDestination: " + worded.text);
            return worded;
        }
        case InstallStep::Cancelled:
            break;
    }
    Log::info("Webrequest cancelled: " + url);
    return Error{tr("The download was cancelled."), ErrorKind::Cancelled};
}

// What an earlier download under `name` wrote stays on its list while it is on disk: another
// archive of that name holds other entries, and the text menu's download lists no pages, so the
// list rewritten with only this download's names would leave those files named by no list.
void keepEarlierFilesListed(const std::string& root, const std::string& name,
                            std::vector<std::string>& files) {
    if (root.empty())
        return;
    const Result<std::vector<std::string>> earlier =
        readTextFileToList(joinPath(root, packageFilesList(name)));
    if (!earlier)
        return;
    std::unordered_set<std::string> listed(files.begin(), files.end());
    const std::vector<std::string> levelFolders = catalogueLevelFolders(root);
    for (const std::string& file : *earlier) {
        // A list from before the lesson rules may name what is not a package's.
        if (lessonEntryRefusal(file, levelFolders))
            continue;
        const std::optional<std::string> path = pathInsideRoot(root, file);
        std::error_code ec;
        if (path && fs::exists(fs::symlink_status(*path, ec)) && listed.insert(file).second)
            files.push_back(file);
    }
}

// The packages whose removal is under way, on the main thread: a download of one waits for the end,
// since what it finds on disk to name as new would change under it while the disk thread deletes.
std::multiset<std::string>& removalsUnderWay() {
    static std::multiset<std::string> names;
    return names;
}

// Counts as under way from the routine's start to its end, however it ends.
class RemovalUnderWay {
  public:
    explicit RemovalUnderWay(std::string name) : m_name(std::move(name)) {
        removalsUnderWay().insert(m_name);
    }
    ~RemovalUnderWay() { removalsUnderWay().erase(removalsUnderWay().find(m_name)); }
    RemovalUnderWay(const RemovalUnderWay&) = delete;
    RemovalUnderWay& operator=(const RemovalUnderWay&) = delete;

  private:
    std::string m_name;
};

// The listing's writes, in the order that keeps a kill between any two safe: both lists, the
// package on the "packages" list, then the record's removal. Self-contained for the disk thread.
Result<> writeListsAndList(Preferences& preferences, const std::string& root, const std::string& name,
                           std::vector<std::string> files,
                           const std::optional<std::vector<std::string>>& pages) {
    if (root.empty())
        return Error{"cannot write its lists: no data folder"};
    keepEarlierFilesListed(root, name, files);
    Result<> written = writeToTextFile(files, joinPath(root, packageFilesList(name)));
    if (written && pages)
        written = writeToTextFile(*pages, joinPath(root, packageIndexList(name)));
    if (!written)
        return Error{"cannot write its lists: " + written.error()};
    Log::info("Lists written for lesson package " + name);
    if (Result<> appended = appendPackage(preferences, name); !appended)
        return appended;
    Log::info("Listed lesson package " + name);
    completeLessonInstalling(root, name);
    return {};
}

// The removal's deletions, self-contained for the disk thread: what `named` (the removing record,
// or the list itself when it could not be moved) names, the index list, then `named`.
void deleteRemoved(const std::string& root, const std::string& named, const std::string& indexList) {
    std::error_code ec;
    // A list that cannot be read names nothing to delete; the list itself still goes.
    if (fs::exists(named, ec))
        deleteLessonFiles(root, readTextFileToList(named).valueOr({}));
    if (!indexList.empty())
        fs::remove(indexList, ec);
    fs::remove(named, ec);
}

}  // namespace

Routine readPackageGround(const AppServices& services, std::string name, PackageGround& ground) {
    auto read = std::make_shared<PackageGround>();
    std::function<Result<>()> reading = [read, root = services.dataRoot, name = std::move(name)] {
        read->levelFolders = catalogueLevelFolders(root);
        read->ownedBefore = readTextFileToList(joinPath(root, packageFilesList(name))).valueOr({});
        return Result<>();
    };
    // On the disk thread, in turn with the writes handed to it: a catalogue being stored meanwhile
    // is read as it lands.
    Result<> landed;
    co_await untilLanded(std::make_unique<BackgroundCommit>(std::move(reading)), landed);
    ground = std::move(*read);
}

Routine downloadLessonPackage(const AppServices& services, std::string url, LessonDownloadWatch watch,
                              std::function<void(Result<std::vector<std::string>> files)> ended) {
    auto end = [&](Result<std::vector<std::string>> result) {
        if (ended)
            ended(std::move(result));
    };
    const std::string name = packageNameFromUrl(url);
    if (const std::optional<std::string> refusal = packageNameRefusal(name)) {
        Log::error("Webrequest refused: " + withControlsShown(url) + ": " + *refusal);
        end(Error{trFormat("This address cannot be a lesson package: {reason}.", {{"reason", *refusal}})});
        co_return;
    }
    Log::info("SendingWebRequest: " + url);
    HttpClient& client = services.http;
    const int megabytes = services.config.lessonPackageMaxMegabytes;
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
        if (stop) {
            client.abort(handle);
            return;
        }
        if (watch.progress)
            watch.progress(handle.progress(), handle.bytesReceived());
    };
    std::optional<std::string> body;
    std::string failure;
    {
        // The request goes with this block; the body is handed over, never copied (the archive is
        // opened from it).
        Fetch request(client, HttpRequest::get(url), std::move(requestWatch));
        if (Result<Reply> reply = co_await request)
            body = reply->takeBody();
        else
            failure =
                request.handle() ? requestFailure(*request.handle()) : tr("No connection to the server.");
    }
    if (cancelled()) {
        Log::info("Webrequest cancelled: " + url);
        end(Error{tr("The download was cancelled.")});
        co_return;
    }
    // A reply that arrived within one frame was never watched.
    if (refused || (body && tooLarge(static_cast<int64_t>(body->size())))) {
        end(Error{trFormat("The lesson package is larger than the {megabytes} MB a lesson package may have.",
                           {{"megabytes", std::to_string(megabytes)}})});
        co_return;
    }
    if (!body) {
        end(Error{failure});
        co_return;
    }
    if (body->empty()) {
        Log::error("UnZipToDestination: the reply is empty");
        end(Error{tr("This is not a ZIP archive: the server sent nothing.")});
        co_return;
    }

    // A relative name would land in the working folder.
    if (services.dataRoot.empty()) {
        end(Error{"There is no data folder to put the lesson package in."});
        co_return;
    }
    const std::function<bool()> diskAtRest = [&name] {
        return !lessonRemovalUnderWay(name) && !lessonChangesFinishing();
    };
    co_await waitUntil(diskAtRest);
    PackageGround ground;
    co_await readPackageGround(services, name, ground);
    LessonInstall record(services, name, std::move(ground));
    InstallPlan plan;
    plan.folder = services.dataRoot;
    plan.limits = UnpackLimits::fromConfig(services.config);
    plan.archiveBytes = std::move(*body);
    body.reset();
    plan.zipReader = services.zip;
    plan.opensOn = &services.backgroundWork.get();
    plan.spreadOver = watch.time;
    // The screen lists the package in its own lists, then completes the record.
    plan.completes = false;
    plan.record = &record;
    plan.entries = record.entryRules();
    plan.cancelled = [flag = watch.cancelled] { return flag && *flag; };
    plan.failure = [&url](InstallStep step, const Error& cause) { return lessonFailure(step, cause, url); };
    Result<InstalledFiles> installed = InstalledFiles{};
    co_await install(std::move(plan), installed);
    end(std::move(installed));
}

Routine listLessonPackage(const AppServices& services, std::string url, std::vector<std::string> files,
                          std::optional<std::vector<std::string>> pages, Result<>& listed) {
    const std::string name = packageNameFromUrl(url);
    if (pages)
        files.insert(files.end(), pages->begin(), pages->end());
    std::string joined;
    for (const std::string& f : files)
        joined += f;
    Log::info("Files List " + url + " -> " + joined);

    auto outcome = std::make_shared<Result<>>();
    std::function<Result<>()> writes = [&preferences = services.preferences.get(), root = services.dataRoot,
                                        name, files = std::move(files), pages = std::move(pages), outcome] {
        *outcome = writeListsAndList(preferences, root, name, files, pages);
        return Result<>();
    };
    Result<> landed;
    co_await untilLanded(std::make_unique<BackgroundCommit>(std::move(writes)), landed);
    const Result<>& written = landed ? *outcome : landed;
    if (written) {
        listed = Result<>();
        co_return;
    }
    Log::error("Download of " + url + " not listed: " + written.error());
    co_await undoLessonInstallingOffTheFrame(services, name);
    listed = Error{trFormat("The lesson package {package} could not be kept: {error}.",
                            {{"package", name}, {"error", written.error()}})};
}

bool lessonRemovalUnderWay(const std::string& package) {
    return removalsUnderWay().contains(package);
}

Routine removeLessonPackage(const AppServices& services, std::string lessonId, bool withIndexList,
                            std::function<void(bool removed)> unlisted) {
    auto tell = [&](bool removed) {
        if (unlisted)
            unlisted(removed);
    };
    Preferences& prefs = services.preferences;
    const std::string root = services.dataRoot;
    if (root.empty() || !prefs.hasKey(PACKAGES_PREF)) {
        tell(false);
        co_return;
    }
    const RemovalUnderWay underWay(lessonId);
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
    // The store's write takes several syncs; the disk thread makes it, in turn with the listings.
    auto taken = std::make_shared<Result<>>();
    std::function<Result<>()> unlist = [&prefs, lessonId, taken] {
        *taken = removePackage(prefs, lessonId);
        return Result<>();
    };
    Result<> landed;
    co_await untilLanded(std::make_unique<BackgroundCommit>(std::move(unlist)), landed);
    // A package still listed keeps its files, so the list never names one whose files are gone.
    if (const Result<>& off = landed ? *taken : landed; !off) {
        Log::error("removeLessonContents: " + lessonId + " stays: " + off.error());
        if (recorded)
            fs::rename(record, filesList, ec);
        tell(false);
        co_return;
    }
    Log::info("Lesson package " + lessonId + " is off the list; deleting its files");
    tell(true);
    std::function<Result<>()> deletion =
        [root, named = recorded ? record : filesList,
         indexList = withIndexList ? joinPath(root, packageIndexList(lessonId)) : std::string()] {
            deleteRemoved(root, named, indexList);
            return Result<>();
        };
    Result<> deleted;
    co_await untilLanded(std::make_unique<BackgroundCommit>(std::move(deletion)), deleted);
}

}  // namespace wf
