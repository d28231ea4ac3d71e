// MainO's download: the archive into memory and its extraction (lesson_download.h, shared with the
// text menu, as are the progress strip, Cancel and the popup that says why a download failed),
// the root-level pages over frames, the two lists and the package list; and removal of a package
// with its index list.

#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "catalogue/storage_layout.h"
#include "engine/game_object.h"
#include "engine/input_field.h"
#include "engine/log.h"
#include "engine/time.h"
#include "home/settings_panel_view.h"
#include "lessons/lesson_changes.h"
#include "lessons/lesson_download.h"
#include "lessons/lesson_packages.h"
#include "lessons/main_o.h"
#include "lessons/root_level_pages.h"
#include "platform/translations.h"
#include "services/app_services.h"
#include "services/popup_dialog.h"
#include "services/text_files.h"

namespace fs = std::filesystem;

namespace wf {

void MainO::startDownload() {
    const std::string url = m_zipUrl ? m_zipUrl->text() : std::string();
    closeLoadUrl();
    if (downloads.refuseWhileBusy(url, webViewShowing))
        return;
    startRoutine(_startDownload(url));
}

void MainO::cancelDownload() {
    downloads.cancel();
}

Routine MainO::_startDownload(std::string url) {
    const std::string name = packageNameFromUrl(url);
    LessonDownloadFeedback::Running running(downloads, name);
    std::optional<std::vector<std::string>> files;
    co_await running.download(m_services, url, time(), webViewShowing, files);
    if (!files)
        co_return;

    // A package of thousands of pages is read and copied over frames, within each one's budget;
    // its installation record already names every page, so a kill meanwhile leaves nothing behind.
    PackageGround ground;
    co_await readPackageGround(m_services, name, ground);
    auto generation = std::make_unique<RootLevelPages>(dataRoot(), *files, std::move(ground));
    while (!generation->step(time())) {
        co_await nextFrame();
        if (running.cancelled()) {
            Log::info("Webrequest cancelled: " + url);
            // Its copies still syncing land first, over frames rather than waited for in one, so
            // that the undo, on the disk thread after them, deletes them too.
            while (!generation->settled())
                co_await nextFrame();
            generation.reset();
            co_await undoLessonInstallingOffTheFrame(m_services, name);
            co_return;
        }
    }
    Result<> listed;
    co_await listLessonPackage(m_services, url, std::move(*files), generation->takePages(), listed);
    if (!listed) {
        downloads.fail(listed.error(), webViewShowing);
        co_return;
    }
    // The package joins the list; a page or page list that is up stays as it is, and the lesson
    // list shows the package when it is next shown.
    if (lessonListShown())
        showLessonsThumbs();
}

bool MainO::lessonListShown() const {
    GameObject* list = lessonList();
    return list && listView(list)->activeSelf() && !webViewShowing;
}

void MainO::onRemoveBtnPressed() {
    if (siteNavStk.size() < 2 || webViewShowing)
        return;
    const std::string lessonId = siteNavStk[1];
    if (downloads.refuseRemovalWhileDownloading(lessonId))
        return;
    auto ask = [self = Ref<MainO>(this), lessonId] {
        MainO* s = self.get();
        if (!s)
            return;
        PopupDialog* popup = s->m_popup.get();
        if (!popup) {
            s->removeOpenLesson();
            return;
        }
        popup->show(
            trFormat("Remove {lesson}?", {{"lesson", lessonId}}),
            tr("Its pages are deleted from this device."),
            [self] {
                if (MainO* again = self.get())
                    again->removeOpenLesson();
            },
            tr("Remove"), [] {}, tr("Keep"));
    };
    const bool gated = m_services->config.gateEveryExit;
    SettingsPanelView* gate = m_grownUpGate.get();
    if (!gated) {
        ask();
        return;
    }
    if (!gate) {
        Log::warning("onRemoveBtnPressed: no grown-ups' question in this scene; nothing is removed");
        return;
    }
    gate->askGrownUp(GATE_FOR_REMOVING_LESSON, ask, nullptr);
}

void MainO::removeOpenLesson() {
    // Only from the page list of the lesson asked about: a page opened meanwhile keeps it.
    GameObject* pages = pageList();
    if (siteNavStk.size() != 2 || webViewShowing || !pages || !listView(pages)->activeSelf())
        return;
    const std::string lessonId = siteNavStk[1];
    Log::info("removeLessonContents(" + lessonId + ")");
    removeLessonContents(lessonId);
    siteNavStk.pop_back();
    currentShowingPages.reset();
    listView(pages)->setActive(false);
    showLessonsThumbs();
}

void MainO::removeLessonContents(const std::string& lessonId) {
    // The lesson list shown meanwhile still holds the package; it is shown afresh once the package
    // is off the list.
    auto unlisted = [self = Ref<MainO>(this)](bool removed) {
        MainO* s = self.get();
        if (s && removed && s->lessonListShown())
            s->showLessonsThumbs();
    };
    startRoutine(removeLessonPackage(m_services, lessonId, true, unlisted));
}

// Without the program's services there is no data folder; a relative name would land in the
// working folder instead.
Result<std::vector<std::string>> MainO::readTextFileToList(const std::string& fileName) const {
    if (dataRoot().empty())
        return Error{"no data folder to read " + fileName + " from"};
    return wf::readTextFileToList(joinPath(dataRoot(), fileName));
}

Result<> MainO::writeToTextFile(const std::vector<std::string>& L, const std::string& fileName) const {
    if (dataRoot().empty())
        return Error{"no data folder to write " + fileName + " in"};
    return wf::writeToTextFile(L, joinPath(dataRoot(), fileName));
}

}  // namespace wf
