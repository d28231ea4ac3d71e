#include "services/file_downloads.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <system_error>

#include "catalogue/storage_layout.h"
#include "engine/log.h"
#include "platform/background_commit.h"
#include "services/effects.h"
#include "services/fetch.h"
#include "services/folder_install_record.h"
#include "services/folder_removal.h"
#include "services/loading_overlay.h"

namespace wf {

namespace {

// The save log lines write paths with backslashes.
std::string backslashed(std::string path) {
    std::ranges::replace(path, '/', '\\');
    return path;
}

// Content-Length as a decimal count of bytes, nothing else.
std::optional<int64_t> parseContentLength(std::string_view text) {
    int64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || n < 0) {
        return std::nullopt;
    }
    return n;
}

// The error side of a download that shows an overlay: the overlay goes, then the text is passed on.
TextCallback hideOverlayThenReport(Ref<LoadingOverlay> overlay, TextCallback onError) {
    return [overlay, onError = std::move(onError)](const std::string& error) {
        hideOverlay(overlay);
        if (onError) {
            onError(error);
        }
    };
}

}  // namespace

FileDownloads::FileDownloads(Effects& owner, HttpClient& http, ZipReader& zip, UnpackLimits limits,
                             Ref<LoadingOverlay> overlay)
    : m_owner(&owner), m_http(&http), m_zip(&zip), m_limits(limits), m_overlay(std::move(overlay)) {}

WebRequests FileDownloads::requests() const {
    return WebRequests(*m_owner, *m_http);
}

void FileDownloads::getFileSize(const std::string& url, SizeCallback result) const {
    m_owner->startRoutine(querySize(*this, url, std::move(result)));
}

Routine FileDownloads::querySize(FileDownloads self, std::string url, SizeCallback result) {
    // The size query logs its own line, with the client's description.
    Fetch query(*self.m_http, HttpRequest::head(url), FetchWatch{.logged = false});
    co_await query;
    const HttpRequestHandle* handle = query.handle();
    const std::optional<std::string> header = handle->responseHeader("Content-Length");
    int64_t size = 0;
    if (handle->outcome() != HttpOutcome::Success) {
        Log::error("Error While Getting Length from " + url + ": " + handle->error());
        size = -1;
    } else if (header) {
        // A length that is not a whole number is no size to show; the caller treats it as failed.
        const std::optional<int64_t> parsed = parseContentLength(*header);
        if (!parsed) {
            Log::error("Error While Getting Length from " + url + ": malformed Content-Length");
        }
        size = parsed.value_or(-1);
    }
    if (result) {
        result(size);
    }
}

void FileDownloads::downloadAndSaveFile(const std::string& url, const std::string& destPath,
                                        Callback callBack, TextCallback onError,
                                        LoadingOverlay* loadingScr) const {
    Log::info("downloadWebRequest: " + url);
    Ref<LoadingOverlay> overlay(loadingScr);
    Effects* owner = m_owner;
    m_owner->startRoutine(requests().request(
        HttpRequest::get(url),
        [owner, overlay, destPath, callBack = std::move(callBack), onError](const HttpRequestHandle& www) {
            owner->startRoutine(saveBody(www.body(), destPath, callBack, onError, overlay));
        },
        hideOverlayThenReport(overlay, onError), overlay));
}

Routine FileDownloads::saveBody(std::string body, std::string destPath, Callback callBack,
                                TextCallback onError, Ref<LoadingOverlay> overlay) {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(destPath).parent_path();
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ec);
    }
    // Atomic: an interrupted write leaves the old file or none, never a part. The sync goes to the
    // disk thread, and the overlay stays up until the file is in place.
    Result<> saved = ec ? systemError("Cannot create folder " + folder.string(), ec.value()) : Result<>{};
    if (saved) {
        Result<std::unique_ptr<BackgroundCommit>> commit = commitInBackground(destPath, body);
        if (!commit) {
            saved = commit.failure();
        } else {
            // Set by the hand-back; the commit goes with this routine, and its end with it.
            std::optional<Result<>> landed;
            (*commit)->whenFinished([&landed](const Result<>& committed) { landed = committed; });
            while (!landed) {
                co_await nextFrame();
                showProgress(overlay, 1.0f);
            }
            saved = *landed;
        }
    }
    hideOverlay(overlay);
    if (!saved) {
        Log::warning("Failed To Save Data to: " + backslashed(destPath));
        Log::warning("Error: " + saved.error());
        if (onError) {
            onError("Failed To Save Data to: " + destPath + ": " + saved.error());
        }
        co_return;
    }
    Log::info("Saved Data to: " + backslashed(destPath));
    if (callBack) {
        callBack();
    }
}

void FileDownloads::downloadAndUnzipToDestination(const std::string& url, const std::string& destPath,
                                                  Callback callBack, TextCallback onError,
                                                  LoadingOverlay* loadingScr) const {
    Log::info("downloadWebRequest: " + url);
    m_owner->startRoutine(downloadAndInstall(*this, url, destPath, std::move(callBack), std::move(onError),
                                             Ref<LoadingOverlay>(loadingScr)));
}

Routine FileDownloads::downloadAndInstall(FileDownloads self, std::string url, std::string destPath,
                                          Callback callBack, TextCallback onError,
                                          Ref<LoadingOverlay> overlay) {
    const TextCallback report = hideOverlayThenReport(overlay, std::move(onError));
    FolderInstallRecord record(FolderRemoval(*self.m_owner, self.m_overlay), destPath);
    Result<> prepared;
    co_await record.prepare(prepared);
    if (!prepared) {
        const std::string error = "Disk Error: cannot prepare " + destPath + ": " + prepared.error();
        Log::error("downloadAndUnzipToDestination: " + error);
        co_await nextFrame();
        report(error);
        co_return;
    }

    HttpRequest request = HttpRequest::get(url);
    request.bodyFile = readerArchiveDownloadPath(destPath);
    const std::optional<std::uint64_t> room = downloadRoomAt(destPath, self.m_limits);
    request.maxBodyBytes = room;
    std::optional<std::string> fetchError;
    // Named callbacks: GCC 12 mishandles a lambda written inside a co_await expression.
    const WebRequests::RequestCallback fetched = [](const HttpRequestHandle&) {};
    const TextCallback notFetched = [&fetchError](const std::string& error) { fetchError = error; };
    co_await self.requests().request(std::move(request), fetched, notFetched, overlay);
    hideOverlay(overlay);
    if (fetchError) {
        // What the record names goes before the failure is reported, so the folder is left not
        // installed and holds nothing half-written.
        co_await record.undoIfRecorded();
        report(withRoomTold(*fetchError, room, self.m_limits));
        co_return;
    }

    InstallPlan plan = self.folderArchivePlan(destPath, record);
    plan.filesList = filesListPath(destPath);
    Result<InstalledFiles> installed = InstalledFiles{};
    co_await install(std::move(plan), installed);
    hideOverlay(self.m_overlay);
    if (!installed) {
        report(installed.error());
        co_return;
    }
    if (callBack) {
        callBack();
    }
}

InstallPlan FileDownloads::folderArchivePlan(const std::string& folder, InstallRecord& record) const {
    InstallPlan plan;
    plan.folder = folder;
    plan.limits = m_limits;
    plan.archiveFile = readerArchiveDownloadPath(folder);
    plan.zipReader = *m_zip;
    plan.spreadOver = &m_owner->time();
    plan.record = &record;
    plan.progress = [overlay = m_overlay](float progress) { showProgress(overlay, progress); };
    return plan;
}

}  // namespace wf
