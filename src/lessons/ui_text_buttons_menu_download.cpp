// The text menu's reduced lesson-package download: the entries and their list, and the package
// on the list that the lesson package browser shows; no generated pages, no index list, no view
// refreshed. Its progress, Cancel and failures show as on the lesson package browser. And the
// removal of a package.

#include "catalogue/storage_layout.h"
#include "lessons/lesson_download.h"
#include "lessons/lesson_packages.h"
#include "lessons/ui_text_buttons_menu.h"
#include "services/app_services.h"
#include "services/text_files.h"

namespace wf {

Routine UITextButtonsMenu::_startDownload(std::string url) {
    LessonDownloadFeedback::Running running(downloads, packageNameFromUrl(url));
    std::optional<std::vector<std::string>> files;
    co_await running.download(m_services, url, time(), webViewShowing, files);
    if (!files)
        co_return;
    Result<> listed;
    co_await listLessonPackage(m_services, url, std::move(*files), std::nullopt, listed);
    if (!listed)
        downloads.fail(listed.error(), webViewShowing);
}

void UITextButtonsMenu::removeLessonContents(const std::string& lessonId) {
    startRoutine(removeLessonPackage(m_services, lessonId, false));
}

// Without the program's services there is no data folder; a relative name would land in the
// working folder instead.
Result<std::vector<std::string>> UITextButtonsMenu::readTextFileToList(const std::string& fileName) const {
    if (m_services->dataRoot.empty())
        return Error{"no data folder to read " + fileName + " from"};
    return wf::readTextFileToList(joinPath(m_services->dataRoot, fileName));
}

Result<> UITextButtonsMenu::writeToTextFile(const std::vector<std::string>& L,
                                            const std::string& fileName) const {
    if (m_services->dataRoot.empty())
        return Error{"no data folder to write " + fileName + " in"};
    return wf::writeToTextFile(L, joinPath(m_services->dataRoot, fileName));
}

}  // namespace wf
