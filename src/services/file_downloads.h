#pragma once

#include <string>

#include "engine/ref.h"
#include "engine/routine.h"
#include "platform/http_client.h"
#include "platform/zip_reader.h"
#include "services/callbacks.h"
#include "services/install_plan.h"
#include "services/unpack_limits.h"
#include "services/web_requests.h"

namespace wf {

class Effects;
class LoadingOverlay;

// Downloads of a screen: the size query, a file saved whole, and an archive downloaded into a
// folder and installed there (install_plan.h). Everything runs as routines and steps of `owner`:
// once it is destroyed, the request is aborted, the unpacking or the clean-up stops, and nothing
// is written or called back afterwards (a start after that undoes what the records name). Every
// operation returns at once and reports through its callbacks on the main thread. A value to make
// where needed, like WebRequests.
class FileDownloads {
  public:
    // `overlay` shows the unpacking and the clean-up of a failed installation.
    FileDownloads(Effects& owner, HttpClient& http, ZipReader& zip, UnpackLimits limits,
                  Ref<LoadingOverlay> overlay = {});

    // HEAD size query: the "Content-Length" (0 when absent), -1 on failure or a malformed length.
    void getFileSize(const std::string& url, SizeCallback result) const;
    // GET into memory, then the body replaces `destPath` atomically (folders are created), synced
    // on the disk thread, the download's progress on `loadingScr`. A write that fails is reported
    // through `onError`, after two logged warnings.
    void downloadAndSaveFile(const std::string& url, const std::string& destPath, Callback callBack,
                             TextCallback onError, LoadingOverlay* loadingScr) const;
    // Streams the archive to `destPath`/readerArchive.zip (its progress on `loadingScr`) and
    // installs it there: installing.txt names everything before it is written; the declared sizes
    // are checked against free space and the limits before a byte is unpacked; unpacked over frames
    // with its progress on the overlay; files.txt written, the archive deleted, then `callBack()`.
    // An entry larger than it declares or a full disk stops it; every failure deletes what was
    // written and reports once through `onError` ("Disk Error: ...", "Archive Error: ...", or the
    // request's error).
    void downloadAndUnzipToDestination(const std::string& url, const std::string& destPath, Callback callBack,
                                       TextCallback onError, LoadingOverlay* loadingScr) const;
    // The plan of an archive downloaded into `folder` (readerArchive.zip) and installed there
    // under `record`, over the owner's frames within the limits, its progress on the overlay; it
    // writes no list and completes, until the caller says otherwise.
    InstallPlan folderArchivePlan(const std::string& folder, InstallRecord& record) const;

  private:
    static Routine querySize(FileDownloads self, std::string url, SizeCallback result);
    static Routine saveBody(std::string body, std::string destPath, Callback callBack, TextCallback onError,
                            Ref<LoadingOverlay> overlay);
    static Routine downloadAndInstall(FileDownloads self, std::string url, std::string destPath,
                                      Callback callBack, TextCallback onError, Ref<LoadingOverlay> overlay);
    WebRequests requests() const;

    Effects* m_owner;
    HttpClient* m_http;
    ZipReader* m_zip;
    UnpackLimits m_limits;
    Ref<LoadingOverlay> m_overlay;
};

}  // namespace wf
