// MainO's download: the archive into memory and extraction in one go (lesson_download.h, shared
// with the text menu), the root-level pages, the two lists and the package list; and removal of a
// package with its index list.

#include <filesystem>
#include <optional>
#include <system_error>

#include "catalogue/storage_layout.h"
#include "engine/log.h"
#include "lessons/lesson_download.h"
#include "lessons/lesson_packages.h"
#include "lessons/main_o.h"
#include "platform/zip_reader.h"
#include "services/app_services.h"
#include "services/text_files.h"

namespace fs = std::filesystem;

namespace wf {

namespace {

std::string concatenated(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts)
        out += p;
    return out;
}

}  // namespace

Routine MainO::_startDownload(std::string url) {
    std::optional<std::vector<std::string>> unpacked;
    co_await downloadLessonPackage(m_services, url,
                                   [&](std::vector<std::string> files) { unpacked = std::move(files); });
    if (!unpacked)
        co_return;
    std::vector<std::string> files = std::move(*unpacked);
    const std::string root = dataRoot();
    const std::vector<std::string> pages = autoGenerateRootLevelHtmls(root, files);
    files.insert(files.end(), pages.begin(), pages.end());
    Log::info("Files List " + url + " -> " + concatenated(files));

    const std::string name = packageNameFromUrl(url);
    // A package is listed only once both of its lists are on disk, so the lesson list never offers
    // one whose pages cannot be found.
    Result<> written = writeToTextFile(files, packageFilesList(name));
    if (written)
        written = writeToTextFile(pages, packageIndexList(name));
    if (!written) {
        Log::error("Download of " + url + " not listed: cannot write its lists: " + written.error());
        co_return;
    }
    if (m_services && m_services->preferences)
        appendPackage(*m_services->preferences, name);
    showLessonsThumbs();
}

std::vector<std::string> MainO::UnZipToDestination(std::unique_ptr<ZipArchive> archive,
                                                   const std::string& dest) {
    return unzipLessonArchive(std::move(archive), dest);
}

void MainO::removeLessonContents(const std::string& lessonId) {
    if (!m_services || !removeLessonPackage(*m_services, lessonId))
        return;
    std::error_code ec;
    fs::remove(joinPath(dataRoot(), packageIndexList(lessonId)), ec);
}

Result<std::vector<std::string>> MainO::readTextFileToList(const std::string& fileName) const {
    return wf::readTextFileToList(joinPath(dataRoot(), fileName));
}

Result<> MainO::writeToTextFile(const std::vector<std::string>& L, const std::string& fileName) const {
    return wf::writeToTextFile(L, joinPath(dataRoot(), fileName));
}

}  // namespace wf
