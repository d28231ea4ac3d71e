// The text menu's reduced lesson-package download: the entries and their list, and the package
// on the list that the lesson package browser shows; no generated pages, no index list, no view
// refreshed. And the removal of a package.

#include "catalogue/storage_layout.h"
#include "engine/log.h"
#include "lessons/lesson_changes.h"
#include "lessons/lesson_download.h"
#include "lessons/lesson_packages.h"
#include "lessons/ui_text_buttons_menu.h"
#include "platform/preferences.h"
#include "platform/zip_reader.h"
#include "services/app_services.h"
#include "services/popup_dialog.h"
#include "services/text_files.h"

namespace wf {

Routine UITextButtonsMenu::_startDownload(std::string url) {
    const DownloadInFlight inFlight(downloadingPackage, packageNameFromUrl(url));
    std::optional<Result<std::vector<std::string>>> files;
    LessonDownloadWatch watch;
    watch.time = &time();
    co_await downloadLessonPackage(
        m_services, url, std::move(watch),
        [&](Result<std::vector<std::string>> unpacked) { files = std::move(unpacked); });
    if (!files)
        co_return;
    if (!*files) {
        failureNotice.report(m_popup.get(), files->error(), webViewShowing);
        co_return;
    }
    std::string joined;
    for (const std::string& f : **files)
        joined += f;
    Log::info("Files List " + url + " -> " + joined);

    const std::string name = packageNameFromUrl(url);
    // Listed only once its file list is on disk, so that removal can always find what it put there.
    if (Result<> written = writeToTextFile(**files, packageFilesList(name)); !written) {
        Log::error("Download of " + url + " not listed: cannot write its list: " + written.error());
        if (m_services)
            undoLessonInstalling(*m_services, name);
        co_return;
    }
    if (m_services && m_services->preferences) {
        if (Result<> listed = appendPackage(*m_services->preferences, name); !listed) {
            Log::error("Download of " + url + " not listed: " + listed.error());
            undoLessonInstalling(*m_services, name);
            co_return;
        }
    }
    if (m_services)
        completeLessonInstalling(m_services->dataRoot, name);
}

void UITextButtonsMenu::removeLessonContents(const std::string& lessonId) {
    if (m_services)
        removeLessonPackage(*m_services, lessonId);
}

// Without the program's services there is no data folder; a relative name would land in the
// working folder instead.
Result<std::vector<std::string>> UITextButtonsMenu::readTextFileToList(const std::string& fileName) const {
    if (!m_services || m_services->dataRoot.empty())
        return Error{"no data folder to read " + fileName + " from"};
    return wf::readTextFileToList(joinPath(m_services->dataRoot, fileName));
}

Result<> UITextButtonsMenu::writeToTextFile(const std::vector<std::string>& L,
                                            const std::string& fileName) const {
    if (!m_services || m_services->dataRoot.empty())
        return Error{"no data folder to write " + fileName + " in"};
    return wf::writeToTextFile(L, joinPath(m_services->dataRoot, fileName));
}

}  // namespace wf
