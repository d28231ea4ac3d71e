#pragma once

#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/math.h"
#include "engine/ref.h"
#include "engine/result.h"
#include "platform/http_client.h"
#include "platform/zip_reader.h"
#include "services/app_services.h"
#include "services/callbacks.h"
#include "services/effects.h"
#include "services/fetch.h"
#include "services/install_plan.h"
#include "services/unpack_limits.h"

namespace wf {

class GameObject;
class LoadingOverlay;
class PopupDialog;

// The base behaviour of the screens: the step list and the effects (Effects), the small
// text-file operations and the frame-spread folder clean-up. The network half (requests,
// downloads, unpacking) lives in its own files and registers its steps here the same way.
class BaseUtilsMono : public Effects {
  public:
    BaseUtilsMono() = default;
    BaseUtilsMono(const BaseUtilsMono& other)
        : Effects(other),
          loadingScreen(other.loadingScreen),
          popupPanelRef(other.popupPanelRef),
          httpClient(other.httpClient),
          zipReader(other.zipReader),
          unpackLimits(other.unpackLimits) {}

    // The screen's shared loading overlay; absent until the screen sets it.
    Ref<LoadingOverlay> loadingScreen;
    // The popup the network half uses for its debug requests; absent until the screen sets it.
    Ref<PopupDialog> popupPanelRef;

    void setLoadingScreen(LoadingOverlay* screen);
    void setPopupPanel(PopupDialog* popup);

    void visitRefs(RefVisitor& visitor) override;

    // Text files (text_files.h).
    Result<std::string> readTextFile(const std::string& fileName) const;
    Result<std::vector<std::string>> readTextFileToList(const std::string& fileName) const;
    // Replaces the file atomically: a crash leaves the old content or the new, never a part.
    Result<> writeToTextFile(const std::vector<std::string>& L, const std::string& fileName) const;
    Result<> writeToTextFile(std::string_view txt, const std::string& fileName) const;

    // Deletes every file that `path`/files.txt lists, then the list itself, spread over frames in
    // batches of FRAME_BATCH_SECONDS of real time, showing progress on `loadingScreen`; then calls
    // `callBack`. The list is first renamed to removing.txt, so the folder is not installed from the first
    // moment and a start after a crash finishes the removal (finishInterruptedChanges). Entries
    // that are empty, absolute, climb out of `path` or name folders are skipped. Without a list it
    // logs and never calls back; a list that cannot be read is logged and kept with every file it
    // names, and `callBack` still runs on the next step pass.
    void removeFilesInDir(const std::string& path, Callback callBack);
    // Undoes an installation of `path` that was cut short, or finishes a removal: everything its
    // records (installing.txt, removing.txt, files.txt) name is deleted over frames, the records
    // last; then `callBack`.
    void undoUnfinishedChange(const std::string& path, Callback callBack);
    // undoUnfinishedChange for every folder under `root` (two levels deep) that holds a record,
    // one after the other; then `callBack`, at once when there is none.
    void finishInterruptedChanges(const std::string& root, Callback callBack);

    // ---- Network half: web requests, downloads and frame-spread unpacking ----------------------
    // Implemented in base_utils_mono_web.cpp. Every operation returns at once and reports through
    // its callbacks on the main thread: requests from a routine of this behaviour, unpacking from
    // its step pass. Header values, form values, bodies, credentials and tokens never reach the
    // log. Flat pair lists hold name, value, name, value, ... applied in order; an odd-length list
    // is refused with a logged error and `onError`. Error texts are "Http Error: " or
    // "Network Error: " and the client's description, or the server's error body.

    // The facilities the network half talks through, set by the app on every screen that makes
    // requests; copies share them. Until then they are the null ones: every request ends as a
    // network error, every archive fails to open.
    NotNull<HttpClient> httpClient{noServices().http};
    NotNull<ZipReader> zipReader{noServices().zip};
    void setWebServices(HttpClient& http, ZipReader& zip);

    // The finished request: status, headers, body.
    using RequestCallback = std::function<void(const HttpRequestHandle& www)>;

    // POST of `jsonStrData` as the raw body, with no content type of its own.
    void postUrl(const std::string& url, const std::vector<std::string>& headers,
                 const std::string& jsonStrData, TextCallback callBack, TextCallback onError);
    // Form POST; the form's content type goes first, so a "Content-Type" header replaces it.
    void postUrl(const std::string& url, const std::vector<std::string>& para, TextCallback callBack,
                 TextCallback onError);
    void postUrl(const std::string& url, const std::optional<std::vector<std::string>>& headers,
                 const std::vector<std::string>& para, TextCallback callBack, TextCallback onError);
    // Catches a braced list of form fields, which std::string would otherwise take as an iterator
    // range and send as a JSON text.
    void postUrl(const std::string& url, const std::vector<std::string>& headers,
                 std::initializer_list<std::string> para, TextCallback callBack, TextCallback onError);
    // Development aid: previews the request in `popupPanelRef` and sends it on OK; nothing at all
    // without a popup. The preview names the headers but hides their values and the bodies, since
    // the popup logs what it shows.
    void postUrlDebug(const std::string& url, const std::vector<std::string>& headers,
                      const std::string& jsonStrData, TextCallback callBack, TextCallback onError);
    // The routine behind getUrl and postUrl, for a routine of this behaviour to await in place (it
    // goes on in the frame the answer came): the overlay hidden at the end, then the body or the
    // error text. The caller logs the request's line.
    Routine textRequest(HttpRequest request, TextCallback callBack, TextCallback onError);
    // `url` may also be a built-in asset: a local path or a "file://" URL.
    void getUrl(const std::string& url, TextCallback callBack, TextCallback onError);
    // HEAD size query: the "Content-Length" (0 when absent), -1 on failure or a malformed length.
    void getFileSize(const std::string& url, SizeCallback result);
    // GET into memory, then the body replaces `destPath` atomically (folders are created), synced
    // on the disk thread. A write that fails is reported through `onError`, after two logged
    // warnings.
    void downloadAndSaveFile(const std::string& url, const std::string& destPath, Callback callBack,
                             TextCallback onError, LoadingOverlay* loadingScr);
    // Streams the archive to `destPath`/readerArchive.zip and installs it there (install_plan.h):
    // installing.txt names everything before it is written; the declared sizes are checked against
    // free space and `unpackLimits` before a byte is unpacked; unpacked over frames with its
    // progress on `loadingScreen`; files.txt written, the archive deleted, then `callBack()`. An
    // entry larger than it declares or a full disk stops it; every failure deletes what was written
    // and reports once through `onError` ("Disk Error: ...", "Archive Error: ...", or the
    // request's error).
    void downloadAndUnzipToDestination(const std::string& url, const std::string& destPath, Callback callBack,
                                       TextCallback onError, LoadingOverlay* loadingScr);
    // What an archive may ask of the disk (settings); copies share them.
    UnpackLimits unpackLimits;
    // The plan of an archive downloaded into `folder` (readerArchive.zip) and installed there
    // under `record`, over this behaviour's frames within `unpackLimits`, its progress on
    // `loadingScreen`; it writes no list and completes, until the caller says otherwise.
    InstallPlan folderArchivePlan(const std::string& folder, InstallRecord& record);
    // Unpacks over the following frames, each batch FRAME_BATCH_SECONDS of real time, progress on
    // `loadingScreen`; `callBack(fileNames)` in the frame after the last entry (unzipOverFrames). The stream
    // form returns false, logged, when the bytes are no ZIP archive; nothing is started then.
    bool UnZipToDestination(std::istream& dataStream, const std::string& dest, ListCallback callBack);
    void UnZipToDestination(std::unique_ptr<ZipArchive> archive, const std::string& dest,
                            ListCallback callBack);
    // Standard Base64 (RFC 4648) of the UTF-8 bytes.
    static std::string ConvertToBase64(std::string_view input);

  protected:
    // A request (fetch, fetch.h) with its progress on the overlay once per frame, then exactly one
    // of `callBack(www)` or `onError(text)`.
    Routine _handleWebRequest(HttpRequest www, RequestCallback callBack, TextCallback onError,
                              Ref<LoadingOverlay> loadingScr);
    Routine _getFileSize(std::string url, SizeCallback result);
    // downloadAndSaveFile's write, once the body is in.
    Routine saveBody(std::string body, std::string destPath, Callback callBack, TextCallback onError,
                     Ref<LoadingOverlay> overlay);
    Routine downloadAndInstall(std::string url, std::string destPath, Callback callBack, TextCallback onError,
                               Ref<LoadingOverlay> overlay);

  private:
    // The step that deletes `entries` of `path` a batch per frame, then hides `loadingScreen` and
    // calls `callBack`.
    void deleteListedOverFrames(const std::string& path, std::vector<std::string> entries, Callback callBack);
    // A GET or POST whose outcome hides `loadingScreen` and hands on the body or the error text.
    void runTextRequest(HttpRequest request, TextCallback callBack, TextCallback onError);
    // Reports an odd-length pair list on the next frame.
    void refuseRequest(const std::string& what, TextCallback onError);
    // ---- end of the network half -----------------------------------------------------------------
};

}  // namespace wf
