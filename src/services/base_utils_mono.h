#pragma once

#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ref.h"
#include "engine/result.h"
#include "platform/http_client.h"
#include "platform/zip_reader.h"
#include "services/app_services.h"
#include "services/callbacks.h"
#include "services/effects.h"
#include "services/file_downloads.h"
#include "services/folder_removal.h"
#include "services/unpack_limits.h"
#include "services/unzip_to_destination.h"
#include "services/web_requests.h"

namespace wf {

class LoadingOverlay;
class PopupDialog;

// The base behaviour of the screens that talk to the network: the step list and the effects
// (Effects), the small text-file operations, and the screen's requests, downloads, unpacking and
// removals, which are objects of their own bound to this behaviour (web_requests.h,
// file_downloads.h, unzip_to_destination.h, folder_removal.h): destroying the screen aborts what
// they started. The operations below are one-line forwards to them under the names the screens
// have always called.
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
    // The popup the debug requests preview in; absent until the screen sets it.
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

    // The facilities the requests and unpacking talk through, set by the app on every screen that
    // makes requests; copies share them. Until then they are the null ones: every request ends as
    // a network error, every archive fails to open.
    NotNull<HttpClient> httpClient{noServices().http};
    NotNull<ZipReader> zipReader{noServices().zip};
    void setWebServices(HttpClient& http, ZipReader& zip);
    // What an archive may ask of the disk; copies share them. A screen the program configures
    // takes them from the settings through useServices, the one place that reads them.
    UnpackLimits unpackLimits;
    // The program's HTTP client and ZIP reader, and the settings' unpack limits.
    void useServices(const AppServices& services);

    // The work objects, bound to this behaviour, with the screen's overlay and popup as they are now.
    WebRequests webRequests();
    FileDownloads fileDownloads();
    UnzipToDestination unzipper();
    FolderRemoval folderRemoval();

    void postUrl(const std::string& url, const std::vector<std::string>& headers,
                 const std::string& jsonStrData, TextCallback callBack, TextCallback onError) {
        webRequests().postUrl(url, headers, jsonStrData, std::move(callBack), std::move(onError));
    }
    void postUrl(const std::string& url, const std::vector<std::string>& para, TextCallback callBack,
                 TextCallback onError) {
        webRequests().postUrl(url, std::nullopt, para, std::move(callBack), std::move(onError));
    }
    void postUrl(const std::string& url, const std::optional<std::vector<std::string>>& headers,
                 const std::vector<std::string>& para, TextCallback callBack, TextCallback onError) {
        webRequests().postUrl(url, headers, para, std::move(callBack), std::move(onError));
    }
    // Catches a braced list of form fields, which std::string would otherwise take as an iterator
    // range and send as a JSON text.
    void postUrl(const std::string& url, const std::vector<std::string>& headers,
                 std::initializer_list<std::string> para, TextCallback callBack, TextCallback onError) {
        webRequests().postUrl(url, headers, std::vector<std::string>(para), std::move(callBack),
                              std::move(onError));
    }
    void getUrl(const std::string& url, TextCallback callBack, TextCallback onError) {
        webRequests().getUrl(url, std::move(callBack), std::move(onError));
    }
    void getFileSize(const std::string& url, SizeCallback result) {
        fileDownloads().getFileSize(url, std::move(result));
    }
    void downloadAndSaveFile(const std::string& url, const std::string& destPath, Callback callBack,
                             TextCallback onError, LoadingOverlay* loadingScr) {
        fileDownloads().downloadAndSaveFile(url, destPath, std::move(callBack), std::move(onError),
                                            loadingScr);
    }
    void downloadAndUnzipToDestination(const std::string& url, const std::string& destPath, Callback callBack,
                                       TextCallback onError, LoadingOverlay* loadingScr) {
        fileDownloads().downloadAndUnzipToDestination(url, destPath, std::move(callBack), std::move(onError),
                                                      loadingScr);
    }
    bool UnZipToDestination(std::istream& dataStream, const std::string& dest, ListCallback callBack) {
        return unzipper().fromStream(dataStream, dest, std::move(callBack));
    }
    void UnZipToDestination(std::unique_ptr<ZipArchive> archive, const std::string& dest,
                            ListCallback callBack) {
        unzipper().fromArchive(std::move(archive), dest, std::move(callBack));
    }
    void removeFilesInDir(const std::string& path, Callback callBack) {
        folderRemoval().removeFilesInDir(path, std::move(callBack));
    }

    // Standard Base64 (RFC 4648) of the UTF-8 bytes.
    static std::string ConvertToBase64(std::string_view input);
};

}  // namespace wf
