// MainO's download: the archive into memory and extraction in one go (lesson_download.h, shared
// with the text menu), the root-level pages, the two lists and the package list, with progress,
// Cancel and a popup that says why a download failed; and removal of a package with its index list.

#include <cmath>
#include <filesystem>
#include <optional>
#include <system_error>

#include "catalogue/storage_layout.h"
#include "engine/game_object.h"
#include "engine/input_field.h"
#include "engine/log.h"
#include "engine/text.h"
#include "home/settings_panel_view.h"
#include "lessons/lesson_changes.h"
#include "lessons/lesson_download.h"
#include "lessons/lesson_packages.h"
#include "lessons/main_o.h"
#include "services/app_services.h"
#include "services/popup_dialog.h"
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

std::string progressText(const std::string& name, float progress, std::uint64_t bytes) {
    if (progress > 0)
        return "Downloading " + name + ": " + std::to_string(std::lround(progress * 100)) + " %";
    const double megabytes = static_cast<double>(bytes) / (1024.0 * 1024.0);
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.1f MB", megabytes);
    return "Downloading " + name + ": " + shown;
}

}  // namespace

void MainO::startDownload() {
    const std::string url = m_zipUrl ? m_zipUrl->text() : std::string();
    closeLoadUrl();
    if (downloadingPackage) {
        // One at a time: a second tap while a slow one runs would list the package twice.
        Log::warning("startDownload: " + *downloadingPackage + " is still downloading");
        showFailure("The lesson package " + *downloadingPackage +
                    " is still downloading. Wait for it, or cancel it first.");
        return;
    }
    startRoutine(_startDownload(url));
}

void MainO::cancelDownload() {
    if (downloadCancelled)
        *downloadCancelled = true;
}

Routine MainO::_startDownload(std::string url) {
    const std::string name = packageNameFromUrl(url);
    std::optional<DownloadInFlight> inFlight(std::in_place, downloadingPackage, name);
    downloadCancelled = std::make_shared<bool>(false);
    showDownloadStatus("Downloading " + name);

    LessonDownloadWatch watch;
    watch.cancelled = downloadCancelled;
    watch.progress = [this, name](float progress, std::uint64_t bytes) {
        showDownloadStatus(progressText(name, progress, bytes));
    };
    watch.time = &time();
    std::optional<Result<std::vector<std::string>>> unpacked;
    co_await downloadLessonPackage(
        m_services, url, std::move(watch),
        [&](Result<std::vector<std::string>> files) { unpacked = std::move(files); });
    const bool cancelled = *downloadCancelled;
    inFlight.reset();
    downloadCancelled.reset();
    showDownloadStatus(std::nullopt);
    // A cancel that came as the unpacking ended still keeps nothing of it.
    if (cancelled && unpacked && *unpacked && m_services)
        undoLessonInstalling(*m_services, name);
    if (!unpacked || cancelled)
        co_return;
    if (!*unpacked) {
        showFailure(unpacked->error());
        co_return;
    }

    std::vector<std::string> files = std::move(*unpacked).value();
    const std::string root = dataRoot();
    const std::vector<std::string> ownedBefore = readTextFileToList(packageFilesList(name)).valueOr({});
    const std::vector<std::string> pages = autoGenerateRootLevelHtmls(root, files, ownedBefore);
    files.insert(files.end(), pages.begin(), pages.end());
    Log::info("Files List " + url + " -> " + concatenated(files));

    // A package is listed only once both of its lists are on disk, so the lesson list never offers
    // one whose pages cannot be found.
    Result<> written = writeToTextFile(files, packageFilesList(name));
    if (written)
        written = writeToTextFile(pages, packageIndexList(name));
    if (!written) {
        Log::error("Download of " + url + " not listed: cannot write its lists: " + written.error());
        if (m_services)
            undoLessonInstalling(*m_services, name);
        showFailure("The lesson package " + name + " could not be kept: " + written.error() + ".");
        co_return;
    }
    if (m_services && m_services->preferences) {
        if (Result<> listed = appendPackage(*m_services->preferences, name); !listed) {
            Log::error("Download of " + url + " not listed: " + listed.error());
            showFailure("The lesson package " + name + " could not be kept: " + listed.error() + ".");
            undoLessonInstalling(*m_services, name);
            co_return;
        }
    }
    completeLessonInstalling(root, name);
    // The package joins the list; a page or page list that is up stays as it is, and the lesson
    // list shows the package when it is next shown.
    if (lessonListShown())
        showLessonsThumbs();
}

bool MainO::lessonListShown() const {
    GameObject* list = lessonList();
    return list && listView(list)->activeSelf() && !webViewShowing;
}

void MainO::showDownloadStatus(const std::optional<std::string>& text) {
    if (GameObject* strip = m_downloadStatus.get())
        strip->setActive(text.has_value());
    if (Text* label = m_downloadStatusText.get())
        label->text = text.value_or(std::string());
}

void MainO::showFailure(std::string why) {
    failureNotice.report(m_popup.get(), std::move(why), webViewShowing);
}

void MainO::onRemoveBtnPressed() {
    if (siteNavStk.size() < 2 || webViewShowing)
        return;
    const std::string lessonId = siteNavStk[1];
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
            "Remove " + lessonId + "?", "Its pages are deleted from this device.",
            [self] {
                if (MainO* again = self.get())
                    again->removeOpenLesson();
            },
            "Remove", [] {}, "Keep");
    };
    const bool gated = m_services && m_services->config.gateEveryExit;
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
    if (m_services)
        removeLessonPackage(*m_services, lessonId, true);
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
