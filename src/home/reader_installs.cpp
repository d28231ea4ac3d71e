#include "home/reader_installs.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "catalogue/storage_layout.h"
#include "engine/log.h"
#include "platform/app_facts.h"
#include "platform/background_commit.h"
#include "platform/preferences.h"
#include "services/app_services.h"
#include "services/fetch.h"
#include "services/folder_changes.h"
#include "services/folder_install_record.h"
#include "services/install_plan.h"
#include "services/loading_overlay.h"
#include "services/partial_download.h"
#include "services/text_files.h"
#include "services/unpack_limits.h"
#include "services/until_landed.h"

namespace fs = std::filesystem;

namespace wf {

const std::array<std::string, 8> ReaderInstalls::EXTRA_FILE_SOURCES = {
    "images/panel.png", "images/link.png",  "images/toggleRes.png", "images/close.png",
    "images/close.png", "images/close.png", "images/close.png",     "images/close.png"};
const std::array<std::string, 8> ReaderInstalls::EXTRA_FILE_TARGETS = {
    "panel.png",
    "link.png",
    "toggleRes.png",
    "close.png",
    "assets/pages/flashcards/close.png",
    "assets/pages/abc/song_as_sent/U01/P28/2/close.png",
    "assets/pages/songs/song_as_sent/U01/P28/2/close.png",
    "assets/pages/goodbye/song_as_sent/U01/P28/2/close.png"};

void ReaderInstalls::configure(const AppServices& services) {
    m_services = services;
    useServices(services);
}

ReaderInstalls::State ReaderInstalls::state(const std::string& readerId) const {
    const auto found = m_states.find(readerId);
    return found == m_states.end() ? State{} : found->second;
}

std::vector<std::string> ReaderInstalls::runningReaders() const {
    std::vector<std::string> ids;
    for (const auto& [id, run] : m_runs)
        ids.push_back(id);
    return ids;
}

void ReaderInstalls::setState(const std::string& id, State state) {
    m_states[id] = std::move(state);
    if (changed)
        changed(id);
}

void ReaderInstalls::holdAwake(bool running) {
    AppFacts& facts = m_services->appFacts;
    if (running && !m_sleepBefore) {
        m_sleepBefore = facts.sleepTimeout();
        facts.setSleepTimeout(SLEEP_TIMEOUT_NEVER_SLEEP);
    } else if (!running && m_sleepBefore) {
        facts.setSleepTimeout(*m_sleepBefore);
        m_sleepBefore.reset();
    }
}

std::string ReaderInstalls::archiveURL(const Reader& reader) const {
    return readerArchiveURL(bucketURL ? bucketURL() : std::string(), reader.id());
}

std::string ReaderInstalls::builtInAssetLocation(const std::string& relativePath) const {
    const bool android = m_services->appFacts->platform() == AppPlatform::Android;
    return builtInAssetURL(m_services->assetsRoot, relativePath, android);
}

void ReaderInstalls::size(const Reader& reader, SizeCallback callBack) {
    const std::string url = archiveURL(reader);
    if (auto known = m_sizes.find(url); known != m_sizes.end()) {
        if (callBack)
            callBack(known->second);
        return;
    }
    const std::string id = reader.id();
    if (state(id).phase == Phase::Sizing)
        return;
    const State before = state(id);
    setState(id, State{Phase::Sizing, std::nullopt, {}});
    fileDownloads().getFileSize(url, [this, id, url, before, callBack](int64_t bytes) {
        m_sizes[url] = bytes;
        // A download started meanwhile keeps its own state.
        if (state(id).phase == Phase::Sizing)
            setState(id, before);
        if (callBack)
            callBack(bytes);
    });
}

void ReaderInstalls::start(const Reader& reader) {
    if (!reader.data)
        return;
    const std::string id = reader.id();
    // Two downloads into one folder would unpack over each other.
    if (m_runs.count(id)) {
        Log::warning("doDownloadReaderProcess: " + id + " is already downloading");
        return;
    }
    // Without a data folder a relative name would land in the working folder.
    const std::optional<std::string> folder =
        m_services->dataRoot.empty() ? std::nullopt : readerFolder(m_services->dataRoot, id);
    if (!folder) {
        Log::error("doDownloadReaderProcess: no reader folder for " + id);
        return;
    }
    auto run = std::make_shared<Run>();
    m_runs[id] = run;
    holdAwake(true);
    setState(id, State{Phase::Downloading, std::nullopt, {}});
    startRoutine(install(reader, archiveURL(reader), *folder, run));
}

void ReaderInstalls::cancel(const std::string& readerId, Keep keep) {
    const auto found = m_runs.find(readerId);
    if (found == m_runs.end())
        return;
    // The fetch aborts its request at its next frame; the unpacking stops at its next batch.
    found->second->cancelled = true;
    // Once asked to leave nothing, a later Stop does not bring the kept bytes back.
    if (keep == Keep::Nothing)
        found->second->keep = Keep::Nothing;
}

Routine ReaderInstalls::install(Reader reader, std::string url, std::string folder,
                                std::shared_ptr<Run> run) {
    const std::string id = reader.id();
    std::string error;
    Log::info("Extract from : " + url + " to path : " + folder);

    FolderInstallRecord record(folderRemoval(), folder);
    Result<> prepared;
    co_await record.prepare(prepared);
    if (!prepared) {
        error = "Disk Error: cannot prepare " + folder + ": " + prepared.error();
        Log::error("downloadAndUnzipToDestination: " + error);
        co_await nextFrame();
    }

    const std::string archivePath = readerArchiveDownloadPath(folder);
    if (error.empty()) {
        Log::info("downloadWebRequest: " + url);
        HttpRequest request = HttpRequest::get(url);
        // A download of this reader and version that broke off earlier goes on from what it kept.
        const PartialDownload wanted{id, url, reader.data->version.value_or(std::string()), {}, {}, 0};
        makeResumable(request, archivePath, wanted);
        const std::optional<std::uint64_t> room = downloadRoomAt(folder, unpackLimits);
        request.maxBodyBytes = room;
        setState(id, State{Phase::Downloading, 0.0f, {}});
        FetchWatch watch;
        auto note = std::make_shared<std::unique_ptr<BackgroundCommit>>();
        watch.eachFrame = [this, id, run, archivePath, wanted, note](HttpRequestHandle& handle) {
            if (run->cancelled) {
                httpClient->abort(handle);
                return;
            }
            notePartialReply(archivePath, wanted, handle, secondsSinceEpoch(), *note);
            if (state(id).progress != handle.progress())
                setState(id, State{Phase::Downloading, handle.progress(), {}});
        };
        Fetch fetching(httpClient.get(), std::move(request), std::move(watch));
        const Result<Reply> reply = co_await fetching;
        if (fetching.handle())
            endResumable(archivePath, wanted, *fetching.handle(), secondsSinceEpoch(), *note);
        note->reset();
        if (run->cancelled && run->keep == Keep::Nothing)
            dropPartial(archivePath);
        if (!reply)
            error = withRoomTold(reply.error(), room, unpackLimits);
        setState(id, State{Phase::Downloading, std::nullopt, {}});
    }

    if (error.empty() && !run->cancelled) {
        InstallPlan plan = fileDownloads().folderArchivePlan(folder, record);
        // files.txt comes with the extra pictures, and the version before the record goes.
        plan.completes = false;
        plan.cancelled = [run] { return run->cancelled; };
        Result<InstalledFiles> installed = InstalledFiles{};
        co_await wf::install(std::move(plan), installed);
        if (LoadingOverlay* o = loadingScreen.get())
            o->hide();
        if (!installed)
            error = installed.errorKind() == ErrorKind::Cancelled ? std::string() : installed.error();
        else
            co_await addExtrasAndList(folder, std::move(*installed), error);
    }

    const bool cancelled = run->cancelled;
    if (!error.empty() || cancelled) {
        co_await record.undoIfRecorded();
    } else {
        // The installation counts as complete only at the very end, once the extra pictures are in
        // place and listed and the version is stored: a crash before leaves it to be undone.
        const std::string version = reader.data->version.value_or(std::string());
        Log::info("Installed " + readerVersionKey(*reader.data) + ", storing version " + version);
        // Both are synced writes (the store's takes several syncs), so they go to the disk thread,
        // in that order, and the reader shows as installed once they have landed.
        auto versionStored = std::make_shared<Result<>>();
        Preferences& preferences = m_services->preferences;
        std::function<Result<>()> storeAndComplete = [&preferences, key = reader.data->id, version, folder,
                                                      versionStored] {
            if (key)
                *versionStored = preferences.setString(*key, version);
            return clearInstallingRecord(folder);
        };
        Result<> completed;
        co_await untilLanded(std::make_unique<BackgroundCommit>(std::move(storeAndComplete)), completed);
        // The files are in place and listed; without the version the next start offers the update again.
        if (!*versionStored)
            Log::warning("Installed " + readerVersionKey(*reader.data) +
                         " without its version: " + versionStored->error());
        // A record left behind undoes the installation at the next start.
        if (!completed)
            Log::warning(completed.error());
    }
    m_runs.erase(id);
    if (m_runs.empty())
        holdAwake(false);
    if (cancelled) {
        Log::info("Download stopped: " + id + ", " + std::to_string(keptBytes(archivePath)) + " bytes kept");
        setState(id, State{});
    } else if (!error.empty())
        setState(id, State{Phase::Failed, std::nullopt, error});
    else
        setState(id, State{Phase::Installed, std::nullopt, {}});
}

Routine ReaderInstalls::addExtrasAndList(std::string folder, std::vector<std::string> archiveNames,
                                         std::string& error) {
    // What the copies will write is recorded before they start, so a crash leaves nothing unnamed.
    std::vector<std::string> targets(EXTRA_FILE_TARGETS.begin(), EXTRA_FILE_TARGETS.end());
    Result<> recorded;
    co_await untilLanded(recordInstallingInBackground(folder, targets), recorded);
    if (!recorded) {
        error = "Disk Error: " + recorded.error();
        co_return;
    }
    // One copy at a time: each reads a picture and writes its file in the frame it runs, and the
    // eight together cost one frame 8-12 ms on a busy machine.
    std::error_code ec;
    for (size_t i = 0; i < targets.size(); ++i) {
        if (fs::exists(joinPath(folder, targets[i]), ec))
            continue;
        // Either way the copy ends, it counts as ended; a failed one is logged by the download and
        // left out of the list, so files.txt never names a file that is not there.
        auto ended = std::make_shared<bool>(false);
        fileDownloads().downloadAndSaveFile(
            builtInAssetLocation(EXTRA_FILE_SOURCES[i]), joinPath(folder, targets[i]),
            [ended] { *ended = true; }, [ended](const std::string&) { *ended = true; }, nullptr);
        const std::function<bool()> copied = [ended] { return *ended; };
        co_await waitUntil(copied);
    }

    for (const std::string& target : targets) {
        if (fs::exists(joinPath(folder, target), ec))
            archiveNames.push_back(target);
        else
            Log::warning("copyExtraFiles: " + target + " is missing and not listed");
    }
    // files.txt marks the reader as installed; its sync goes to the disk thread, as the copies' do.
    Result<> written;
    co_await untilLanded(commitInBackground(filesListPath(folder), textOfLines(archiveNames)), written);
    if (!written) {
        Log::error("copyExtraFiles: " + written.error());
        error = "Disk Error: " + written.error();
    }
}

}  // namespace wf
