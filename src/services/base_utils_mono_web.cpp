// The network half of BaseUtilsMono: the request runner and the operations built on it, the size
// query, downloads, and the frame-spread unpacker.

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <istream>
#include <iterator>
#include <optional>
#include <system_error>

#include "catalogue/storage_layout.h"
#include "engine/log.h"
#include "engine/time.h"
#include "platform/background_commit.h"
#include "platform/base64.h"
#include "platform/translations.h"
#include "services/base_utils_mono.h"
#include "services/fetch.h"
#include "services/folder_changes.h"
#include "services/folder_install_record.h"
#include "services/install_plan.h"
#include "services/loading_overlay.h"
#include "services/popup_dialog.h"
#include "services/text_files.h"
#include "services/unpack_limits.h"
#include "services/unzip_to_destination.h"

namespace wf {

namespace {

// Flat name, value, ... lists into pairs; none for an odd length, which would leave a name
// without its value.
std::optional<HttpPairs> toPairs(const std::vector<std::string>& flat) {
    // Four strings make two pairs and three make none. An empty list is valid and gives an empty
    // set of pairs, so callers must test the optional, not the number of pairs. The even length is
    // also what keeps flat[i + 1] below in range.
    if (flat.size() % 2 != 0) {
        return std::nullopt;
    }
    HttpPairs pairs;
    pairs.reserve(flat.size() / 2);
    for (std::size_t i = 0; i < flat.size(); i += 2) {
        pairs.emplace_back(flat[i], flat[i + 1]);
    }
    return pairs;
}

std::string oddPairListError(std::string_view what) {
    return std::string("Invalid ") + std::string(what) + ": a name without a value (odd-length pair list)";
}

// The save log lines write paths with backslashes.
std::string backslashed(std::string path) {
    // Works on its own copy, so the caller's path keeps its slashes for the file calls:
    // "data/a.txt" is logged as "data\a.txt".
    std::ranges::replace(path, '/', '\\');
    return path;
}

// Content-Length as a decimal count of bytes, nothing else.
std::optional<int64_t> parseContentLength(std::string_view text) {
    int64_t n = 0;
    // from_chars skips no leading blanks, takes no plus sign and stops at the first character that
    // is not a digit.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The end test refuses text with a tail: "12abc" parses as 12 but stops before the "a". "-5"
    // parses and falls to the sign test, and a number too large for 64 bits comes back as an
    // error.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || n < 0) {
        return std::nullopt;
    }
    return n;
}

void hideOverlay(const Ref<LoadingOverlay>& overlay) {
    // Without an overlay this does nothing, so each ending can call it without asking first.
    if (LoadingOverlay* o = overlay.get()) {
        o->hide();
    }
}

// The error side of a download that shows an overlay: the overlay goes, then the text is passed on.
TextCallback hideOverlayThenReport(Ref<LoadingOverlay> overlay, TextCallback onError) {
    return [overlay, onError = std::move(onError)](const std::string& error) {
        // Hidden before the report, so that whatever onError puts on the screen is not covered by
        // the overlay.
        hideOverlay(overlay);
        if (onError) {
            onError(error);
        }
    };
}

// An argument that cannot make a request is still reported the way every outcome is: on a later
// frame, never from inside the call that was given it.
Routine reportLater(std::string error, TextCallback onError) {
    // The text and the callback are taken by value because the routine resumes after its caller
    // has returned; references would point at dead objects by then.
    co_await nextFrame();
    if (onError) {
        onError(error);
    }
}

}  // namespace

void BaseUtilsMono::setWebServices(HttpClient& http, ZipReader& zip) {
    httpClient = http;
    zipReader = zip;
}

// Runs one request to its end and then calls one of the two callbacks, if it was given. The
// overlay is shown and moved here but not hidden: that is left to the callbacks or to the awaiting
// routine, since a download may still have work to do under it.
Routine BaseUtilsMono::_handleWebRequest(HttpRequest www, RequestCallback callBack, TextCallback onError,
                                         Ref<LoadingOverlay> loadingScr) {
    if (LoadingOverlay* o = loadingScr.get()) {
        o->show(0);
    }
    FetchWatch watch;
    // Holds the overlay by Ref and looks it up anew in each frame, as it may be destroyed while
    // the transfer runs.
    watch.eachFrame = [loadingScr](HttpRequestHandle& handle) {
        if (LoadingOverlay* o = loadingScr.get()) {
            o->show(handle.progress());
        }
    };
    // Remembered to tell a request that ended at once from one that took frames. Sent in frame 100
    // and ended in frame 103, it shows its last progress below; ended still in frame 100, the
    // overlay keeps the 0 it was given above.
    const int64_t sentInFrame = time().frameCount();
    Fetch request(httpClient.get(), std::move(www), std::move(watch));
    Result<Reply> reply = co_await request;
    // The frame that ended it shows where it got to, as every frame before did.
    if (LoadingOverlay* o = loadingScr.get(); o && time().frameCount() != sentInFrame) {
        o->show(request.handle()->progress());
    }
    // A failed request leaves here, so callBack sees only replies that succeeded.
    if (!reply) {
        if (onError) {
            onError(reply.error());
        }
        co_return;
    }
    if (callBack) {
        callBack(*reply->handle);
    }
}

// Sends nothing: it logs the refusal and passes the error on one frame later. Callers return right
// after it, as their onError has been moved away.
void BaseUtilsMono::refuseRequest(const std::string& what, TextCallback onError) {
    const std::string error = oddPairListError(what);
    Log::error("Webrequest refused: " + error);
    startRoutine(reportLater(error, std::move(onError)));
}

void BaseUtilsMono::runTextRequest(HttpRequest request, TextCallback callBack, TextCallback onError) {
    startRoutine(textRequest(std::move(request), std::move(callBack), std::move(onError)));
}

Routine BaseUtilsMono::textRequest(HttpRequest request, TextCallback callBack, TextCallback onError) {
    // Not a coroutine itself: it wraps the callbacks and returns the request's routine for
    // runTextRequest to start. The wrappers use `this`, which holds because the routine runs on
    // this behaviour and is aborted with it.
    return _handleWebRequest(
        std::move(request),
        [this, callBack = std::move(callBack)](const HttpRequestHandle& www) {
            // loadingScreen goes before the callback runs, on success and on error alike, so the
            // callback may show it again for a next request.
            hideOverlay(loadingScreen);
            if (callBack) {
                callBack(www.body());
            }
        },
        [this, onError = std::move(onError)](const std::string& error) {
            hideOverlay(loadingScreen);
            if (onError) {
                onError(error);
            }
        },
        nullptr);
}

void BaseUtilsMono::postUrl(const std::string& url, const std::vector<std::string>& headers,
                            const std::string& jsonStrData, TextCallback callBack, TextCallback onError) {
    Log::info("postUrl: " + url);
    // Checked before the request is built, so a list with a name left over is refused as a whole
    // and nothing is sent.
    std::optional<HttpPairs> headerPairs = toPairs(headers);
    if (!headerPairs) {
        refuseRequest("request headers", std::move(onError));
        return;
    }
    HttpRequest request = HttpRequest::post(url, jsonStrData);
    // Replaces the request's header list, it does not add to it.
    request.headers = std::move(*headerPairs);
    runTextRequest(std::move(request), std::move(callBack), std::move(onError));
}

void BaseUtilsMono::postUrl(const std::string& url, const std::vector<std::string>& para,
                            TextCallback callBack, TextCallback onError) {
    // The empty optional means no header list was given, and the request's headers are then left
    // as they are. An empty vector would be assigned over them.
    postUrl(url, std::optional<std::vector<std::string>>(), para, std::move(callBack), std::move(onError));
}

void BaseUtilsMono::postUrl(const std::string& url, const std::vector<std::string>& headers,
                            std::initializer_list<std::string> para, TextCallback callBack,
                            TextCallback onError) {
    postUrl(url, std::optional<std::vector<std::string>>(headers), std::vector<std::string>(para),
            std::move(callBack), std::move(onError));
}

void BaseUtilsMono::postUrl(const std::string& url, const std::optional<std::vector<std::string>>& headers,
                            const std::vector<std::string>& para, TextCallback callBack,
                            TextCallback onError) {
    Log::info("postUrl: " + url);
    std::optional<HttpPairs> fields = toPairs(para);
    // The fields are checked before the headers. If both lists are odd, only the fields are
    // reported, since each refusal returns at once and onError is called a single time.
    if (!fields) {
        refuseRequest("form fields", std::move(onError));
        return;
    }
    // The client puts the form's own content type in front of these, so a caller's
    // "Content-Type" replaces it.
    HttpRequest request = HttpRequest::postForm(url, std::move(*fields));
    if (headers) {
        std::optional<HttpPairs> headerPairs = toPairs(*headers);
        if (!headerPairs) {
            refuseRequest("request headers", std::move(onError));
            return;
        }
        request.headers = std::move(*headerPairs);
    }
    runTextRequest(std::move(request), std::move(callBack), std::move(onError));
}

// Posts in three steps, each waiting for Ok in the popup: the preview, then the request, then a
// note of the reply or the error, after which the caller's callback runs. Cancel has no action
// attached, so cancelling either popup ends the chain with neither callback called.
void BaseUtilsMono::postUrlDebug(const std::string& url, const std::vector<std::string>& headers,
                                 const std::string& jsonStrData, TextCallback callBack,
                                 TextCallback onError) {
    PopupDialog* popup = popupPanelRef.get();
    // Without a popup there is nothing to confirm in: no request is sent and neither callback
    // runs.
    if (!popup) {
        return;
    }
    // The lists are checked here for the preview and to refuse an odd one before anything is
    // shown; postUrl converts them again when it sends.
    std::optional<HttpPairs> headerPairs = toPairs(headers);
    if (!headerPairs) {
        refuseRequest("request headers", std::move(onError));
        return;
    }
    // Header values and bodies carry credentials and tokens, and the popup logs what it shows:
    // the preview names each header and tells the sizes of the bodies.
    std::string preview = url + "\n\nHEADERS\n";
    for (const auto& [name, value] : *headerPairs) {
        // An empty value stays visible as empty: "X-Key:" had none, "X-Key:(hidden)" had one.
        preview += name + ":" + (value.empty() ? "" : "(hidden)") + "\n";
    }
    preview += "\nBODY\n(" + std::to_string(jsonStrData.size()) + " bytes)";

    // The popup may be answered much later, when this screen is gone. The lambdas therefore go
    // through a Ref and carry copies of the address, headers and body.
    Ref<BaseUtilsMono> owner(this);
    auto send = [owner, url, headers, jsonStrData, callBack = std::move(callBack),
                 onError = std::move(onError)] {
        BaseUtilsMono* self = owner.get();
        if (!self) {
            return;
        }
        self->postUrl(
            url, headers, jsonStrData,
            [owner, callBack](const std::string& res) {
                // Screen and popup are both looked up again, because either may have gone or been
                // replaced while the request ran. Without them the reply is dropped.
                BaseUtilsMono* s = owner.get();
                PopupDialog* p = s ? s->popupPanelRef.get() : nullptr;
                if (!p) {
                    return;
                }
                // Tells only the size of the reply; the full text is kept in the lambda and
                // reaches callBack after Ok.
                p->show(
                    "PostTo Returns", "(" + std::to_string(res.size()) + " bytes)",
                    [callBack, res] {
                        if (callBack) {
                            callBack(res);
                        }
                    },
                    tr("Ok"), nullptr, tr("Cancel"));
            },
            [owner, onError](const std::string& str) {
                BaseUtilsMono* s = owner.get();
                PopupDialog* p = s ? s->popupPanelRef.get() : nullptr;
                if (!p) {
                    return;
                }
                // Unlike a reply, the error text is shown as it is, and onError gets the same text
                // after Ok.
                p->show(
                    "PosTo Returns Error", str,
                    [onError, str] {
                        if (onError) {
                            onError(str);
                        }
                    },
                    tr("Ok"), nullptr, tr("Cancel"));
            });
    };
    popup->show("PostTo", preview, std::move(send), tr("Ok"), nullptr, tr("Cancel"));
}

void BaseUtilsMono::getUrl(const std::string& url, TextCallback callBack, TextCallback onError) {
    Log::info("getUrl: " + url);
    runTextRequest(HttpRequest::get(url), std::move(callBack), std::move(onError));
}

void BaseUtilsMono::getFileSize(const std::string& url, SizeCallback result) {
    startRoutine(_getFileSize(url, std::move(result)));
}

// Asks with a HEAD request, so no body is fetched. The result is the size, 0 when the server names
// no length, or -1 when the request failed or the length is malformed: "2048" gives 2048, "2 KB"
// gives -1.
Routine BaseUtilsMono::_getFileSize(std::string url, SizeCallback result) {
    // The size query logs its own line, with the client's description.
    Fetch query(httpClient.get(), HttpRequest::head(url), FetchWatch{.logged = false});
    // The awaited result is not used; the outcome, the header and the error are read from the
    // handle, which the query keeps after it has ended.
    co_await query;
    const HttpRequestHandle* handle = query.handle();
    const std::optional<std::string> header = handle->responseHeader("Content-Length");
    int64_t size = 0;
    // The outcome is tested before the header, so a failed reply that carries a Content-Length
    // still counts as -1.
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

void BaseUtilsMono::downloadAndSaveFile(const std::string& url, const std::string& destPath,
                                        Callback callBack, TextCallback onError, LoadingOverlay* loadingScr) {
    // Two routines in a row: the transfer, whose body is held in memory, and then saveBody, which
    // writes it. The overlay stays up across both; a failed transfer hides it through the error
    // callback, a finished one leaves that to saveBody.
    Log::info("downloadWebRequest: " + url);
    Ref<LoadingOverlay> overlay(loadingScr);
    // onError is copied into both callbacks, not moved. Function arguments are evaluated in no
    // fixed order, so a move into one could leave the other empty.
    startRoutine(_handleWebRequest(
        HttpRequest::get(url),
        [this, overlay, destPath, callBack = std::move(callBack), onError](const HttpRequestHandle& www) {
            // saveBody takes the body by value, since it goes on over later frames when this
            // request has already ended.
            startRoutine(saveBody(www.body(), destPath, callBack, onError, overlay));
        },
        hideOverlayThenReport(overlay, onError), overlay));
}

Routine BaseUtilsMono::saveBody(std::string body, std::string destPath, Callback callBack,
                                TextCallback onError, Ref<LoadingOverlay> overlay) {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(destPath).parent_path();
    // A bare file name such as "a.txt" has an empty parent, which needs no folder and would make
    // create_directories fail. A folder that exists already is no error.
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ec);
    }
    // Atomic: an interrupted write leaves the old file or none, never a part. The sync goes to the
    // disk thread, and the overlay stays up until the file is in place.
    Result<> saved = ec ? systemError("Cannot create folder " + folder.string(), ec.value()) : Result<>{};
    // Skipped when the folder could not be made, so that error is the one reported.
    if (saved) {
        Result<std::unique_ptr<BackgroundCommit>> commit = commitInBackground(destPath, body);
        if (!commit) {
            saved = commit.failure();
        } else {
            const BackgroundCommit& landing = **commit;
            // Looks once a frame whether the commit is done, so the screen keeps running while the
            // disk works. The overlay is looked up after each wait, as it may go in between, and
            // shows a full bar because the transfer is over.
            while (!landing.finished()) {
                co_await nextFrame();
                if (LoadingOverlay* o = overlay.get())
                    o->show(1.0f);
            }
            // Taken over before `commit` leaves its scope, since `landing` only refers into it.
            saved = landing.outcome();
        }
    }
    // Success and failure both pass here, so the overlay is gone before either callback runs.
    hideOverlay(overlay);
    if (!saved) {
        Log::warning("Failed To Save Data to: " + backslashed(destPath));
        Log::warning("Error: " + saved.error());
        if (onError) {
            // The caller gets the path as it was given; only the log lines turn the slashes.
            onError("Failed To Save Data to: " + destPath + ": " + saved.error());
        }
        co_return;
    }
    Log::info("Saved Data to: " + backslashed(destPath));
    if (callBack) {
        callBack();
    }
}

void BaseUtilsMono::downloadAndUnzipToDestination(const std::string& url, const std::string& destPath,
                                                  Callback callBack, TextCallback onError,
                                                  LoadingOverlay* loadingScr) {
    Log::info("downloadWebRequest: " + url);
    startRoutine(downloadAndInstall(url, destPath, std::move(callBack), std::move(onError),
                                    Ref<LoadingOverlay>(loadingScr)));
}

// Prepares the folder's record, downloads the archive to a file and installs from that file,
// reporting the first step that fails. The arguments are values because the routine outlives the
// call that started it.
Routine BaseUtilsMono::downloadAndInstall(std::string url, std::string destPath, Callback callBack,
                                          TextCallback onError, Ref<LoadingOverlay> overlay) {
    const TextCallback report = hideOverlayThenReport(overlay, std::move(onError));
    // Lives in this routine's frame until the end: the install plan only points at it, so it has
    // to outlast the awaited install.
    FolderInstallRecord record(*this, destPath);
    if (const Result<> prepared = record.prepare(); !prepared) {
        const std::string error = "Disk Error: cannot prepare " + destPath + ": " + prepared.error();
        Log::error("downloadAndUnzipToDestination: " + error);
        // Nothing has been awaited yet at this point, so without this wait onError would run
        // inside the caller's own call.
        co_await nextFrame();
        report(error);
        co_return;
    }

    HttpRequest request = HttpRequest::get(url);
    // The archive goes straight to disk, not into memory. folderArchivePlan opens the same path,
    // so both have to use readerArchiveDownloadPath.
    request.bodyFile = readerArchiveDownloadPath(destPath);
    std::optional<std::string> fetchError;
    // Named callbacks: GCC 12 mishandles a lambda written inside a co_await expression.
    const RequestCallback fetched = [](const HttpRequestHandle&) {};
    // Capturing fetchError by reference works because this routine awaits the request: the
    // variable stays in its frame until the callback can no longer run.
    const TextCallback notFetched = [&fetchError](const std::string& error) { fetchError = error; };
    co_await _handleWebRequest(std::move(request), fetched, notFetched, overlay);
    hideOverlay(overlay);
    if (fetchError) {
        // What the record names goes before the failure is reported, so the folder is left not
        // installed and holds nothing half-written.
        co_await record.undoIfRecorded();
        report(*fetchError);
        co_return;
    }

    InstallPlan plan = folderArchivePlan(destPath, record);
    // Added here and not in folderArchivePlan, whose plan carries only what it can fill from the
    // folder, the record and this screen.
    plan.filesList = filesListPath(destPath);
    Result<InstalledFiles> installed = InstalledFiles{};
    // The outcome comes back through `installed`, passed by reference, so it must not be read
    // before the await is over.
    co_await install(std::move(plan), installed);
    // The install reports its progress to loadingScreen, while the download used the overlay
    // passed in. They may be two different overlays, so each phase hides its own.
    hideOverlay(loadingScreen);
    if (!installed) {
        report(installed.error());
        co_return;
    }
    if (callBack) {
        callBack();
    }
}

// The plan borrows what it points at: the reader, the clock, the record and, through its progress
// callback, this screen. All of them must outlive the install that uses it.
InstallPlan BaseUtilsMono::folderArchivePlan(const std::string& folder, InstallRecord& record) {
    InstallPlan plan;
    plan.folder = folder;
    plan.limits = unpackLimits;
    plan.archiveFile = readerArchiveDownloadPath(folder);
    plan.zipReader = zipReader.get();
    // The clock lets the installer spread its work over frames.
    plan.spreadOver = &time();
    plan.record = &record;
    plan.progress = [this](float progress) {
        if (LoadingOverlay* o = loadingScreen.get()) {
            o->show(progress);
        }
    };
    return plan;
}

// True says only that the bytes opened as an archive. Unpacking runs over later frames and its
// result goes to callBack, whereas after a false callBack is not called.
bool BaseUtilsMono::UnZipToDestination(std::istream& dataStream, const std::string& dest,
                                       ListCallback callBack) {
    // Reads from the stream's present position to its end, so the whole archive is held in memory.
    // The braces matter: with round brackets the line could be read as a function declaration.
    std::string bytes{std::istreambuf_iterator<char>(dataStream), std::istreambuf_iterator<char>()};
    Result<std::unique_ptr<ZipArchive>> opened = zipReader->openBytes(std::move(bytes));
    if (!opened) {
        Log::error("UnZipToDestination: " + opened.error());
        return false;
    }
    UnZipToDestination(std::move(*opened), dest, std::move(callBack));
    return true;
}

void BaseUtilsMono::UnZipToDestination(std::unique_ptr<ZipArchive> archive, const std::string& dest,
                                       ListCallback callBack) {
    // Takes over the archive, so it stays open for as long as the unpacking needs it. Both overlay
    // callbacks look up loadingScreen when they are called, so one set or removed midway is
    // respected.
    unzipOverFrames(
        *this, std::move(archive), dest,
        [this](float progress) {
            if (LoadingOverlay* o = loadingScreen.get()) {
                o->show(progress);
            }
        },
        [this] { hideOverlay(loadingScreen); }, std::move(callBack));
}

std::string BaseUtilsMono::ConvertToBase64(std::string_view input) {
    return base64Encode(input);
}

}  // namespace wf
