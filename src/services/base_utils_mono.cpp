/*
 * Gives a screen its network, unpacking and removal helpers, each made on request from the
 * overlay, popup, client, ZIP reader and limits the screen holds at that moment. useServices has
 * to run before the first request, since the null facilities answer until then. Text-file and
 * Base64 calls go straight to free functions and need no services.
 */
#include "services/base_utils_mono.h"

#include "platform/base64.h"
#include "services/loading_overlay.h"
#include "services/popup_dialog.h"
#include "services/text_files.h"

namespace wf {

void BaseUtilsMono::setLoadingScreen(LoadingOverlay* screen) {
    loadingScreen = screen;
}

void BaseUtilsMono::setPopupPanel(PopupDialog* popup) {
    popupPanelRef = popup;
}

void BaseUtilsMono::visitRefs(RefVisitor& visitor) {
    visitor(loadingScreen);
    visitor(popupPanelRef);
}

void BaseUtilsMono::setWebServices(HttpClient& http, ZipReader& zip) {
    httpClient = http;
    zipReader = zip;
}

void BaseUtilsMono::useServices(const AppServices& services) {
    setWebServices(services.http, services.zip);
    // The limits are worked out here once; a setting changed afterwards counts only after another
    // call.
    unpackLimits = UnpackLimits::fromConfig(services.config);
}

WebRequests BaseUtilsMono::webRequests() {
    return WebRequests(*this, httpClient, loadingScreen, popupPanelRef);
}

FileDownloads BaseUtilsMono::fileDownloads() {
    return FileDownloads(*this, httpClient, zipReader, unpackLimits, loadingScreen);
}

UnzipToDestination BaseUtilsMono::unzipper() {
    return UnzipToDestination(*this, zipReader, unpackLimits, loadingScreen);
}

FolderRemoval BaseUtilsMono::folderRemoval() {
    return FolderRemoval(*this, loadingScreen);
}

Result<std::string> BaseUtilsMono::readTextFile(const std::string& fileName) const {
    // The `wf::` is needed: without it the name would find this member function first, and the
    // call would not reach the free function. The same holds for the three forwards below.
    return wf::readTextFile(fileName);
}

Result<std::vector<std::string>> BaseUtilsMono::readTextFileToList(const std::string& fileName) const {
    return wf::readTextFileToList(fileName);
}

Result<> BaseUtilsMono::writeToTextFile(const std::vector<std::string>& L,
                                        const std::string& fileName) const {
    return wf::writeToTextFile(L, fileName);
}

Result<> BaseUtilsMono::writeToTextFile(std::string_view txt, const std::string& fileName) const {
    return wf::writeToTextFile(txt, fileName);
}

std::string BaseUtilsMono::ConvertToBase64(std::string_view input) {
    return base64Encode(input);
}

}  // namespace wf
