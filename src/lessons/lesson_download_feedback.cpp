/*
 * Turns the course of one package download into what the screen shows: a status line while it runs
 * and a popup if it fails. A Running object claims the shared state in its constructor and gives
 * it back in its destructor, so the strip clears on whichever path its routine ends. The feedback
 * holds the cancel flag only weakly, so cancel() reaches the download in progress and does nothing
 * once that is over. A failure goes through fail(), which shows it at once or keeps it for
 * pageClosed().
 */
#include "lessons/lesson_download_feedback.h"

#include <cmath>
#include <cstdio>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/text.h"
#include "lessons/lesson_changes.h"
#include "lessons/lesson_packages.h"
#include "platform/translations.h"
#include "services/popup_dialog.h"

namespace wf {

namespace {

std::string progressText(const std::string& name, float progress, std::uint64_t bytes) {
    if (progress > 0)
        return trFormat("Downloading {package}: {percent} %",
                        {{"package", name}, {"percent", std::to_string(std::lround(progress * 100))}});
    const double megabytes = static_cast<double>(bytes) / (1024.0 * 1024.0);
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.1f MB", megabytes);
    return trFormat("Downloading {package}: {size}", {{"package", name}, {"size", shown}});
}

}  // namespace

// Takes over the status without a check, so refuseWhileBusy has to be asked first: a second
// Running would replace the first one's flag and name, and whichever ended first would clear both.
LessonDownloadFeedback::Running::Running(LessonDownloadFeedback& feedback, std::string package)
    : m_feedback(feedback) {
    m_feedback.m_cancelled = m_cancelled;
    m_feedback.showStatus(trFormat("Downloading {package}", {{"package", package}}));
    m_feedback.m_downloading = std::move(package);
}

LessonDownloadFeedback::Running::~Running() {
    m_feedback.m_downloading.reset();
    m_feedback.m_cancelled.reset();
    m_feedback.showStatus(std::nullopt);
}

Routine LessonDownloadFeedback::Running::download(const AppServices& services, std::string url,
                                                  const Time& time, const bool& pageUp,
                                                  std::optional<std::vector<std::string>>& files) {
    LessonDownloadWatch watch;
    watch.cancelled = m_cancelled;
    watch.time = &time;
    // The callback has its own copy of the name but only a reference to the feedback, which must
    // outlive the download.
    watch.progress = [&feedback = m_feedback, name = *m_feedback.m_downloading](float progress,
                                                                                std::uint64_t bytes) {
        feedback.showStatus(progressText(name, progress, bytes));
    };
    std::optional<Result<std::vector<std::string>>> unpacked;
    auto keep = [&unpacked](Result<std::vector<std::string>> result) { unpacked = std::move(result); };
    co_await downloadLessonPackage(services, url, std::move(watch), keep);
    if (!unpacked)
        co_return;
    // A cancel that came as the unpacking ended still keeps nothing of it.
    if (cancelled()) {
        if (*unpacked)
            co_await undoLessonInstallingOffTheFrame(services, packageNameFromUrl(url));
        co_return;
    }
    if (!*unpacked) {
        // pageUp is a reference, so this sees whether a page is up now, after the wait, and not
        // when the download began.
        m_feedback.fail(unpacked->error(), pageUp);
        co_return;
    }
    files = std::move(*unpacked).value();
}

LessonDownloadFeedback::LessonDownloadFeedback(const LessonDownloadFeedback& other)
    : m_downloadStatus(other.m_downloadStatus),
      m_downloadStatusText(other.m_downloadStatusText),
      m_popup(other.m_popup) {}

namespace {

std::string stillDownloading(const std::string& package) {
    return trFormat("The lesson package {package} is still downloading. Wait for it, or cancel it first.",
                    {{"package", package}});
}

}  // namespace

bool LessonDownloadFeedback::refuseWhileBusy(const std::string& url, bool pageUp) {
    if (!m_downloading)
        return false;
    Log::warning("startDownload: " + *m_downloading + " is still downloading; " + url + " is not sent");
    fail(stillDownloading(*m_downloading), pageUp);
    return true;
}

bool LessonDownloadFeedback::refuseRemovalWhileDownloading(const std::string& package) {
    // With no download running the optional is empty and equals no string, so the removal goes
    // ahead.
    if (m_downloading != package)
        return false;
    Log::warning("removeLessonContents: " + package + " is still downloading; it stays");
    fail(stillDownloading(package), false);
    return true;
}

void LessonDownloadFeedback::cancel() {
    if (const std::shared_ptr<bool> flag = m_cancelled.lock())
        *flag = true;
}

void LessonDownloadFeedback::fail(std::string why, bool pageUp) {
    if (pageUp) {
        m_pendingFailure = std::move(why);
        return;
    }
    // A failure shown now replaces one held back, which would otherwise still come up at the next
    // closing of a page.
    m_pendingFailure.reset();
    if (PopupDialog* popup = m_popup.get())
        popup->show(tr("Download failed"), why, nullptr, tr("Ok"), nullptr, "");
}

void LessonDownloadFeedback::pageClosed() {
    // fail() takes its text by value, so it can reset m_pendingFailure and still show this copy.
    if (m_pendingFailure)
        fail(*m_pendingFailure, false);
}

void LessonDownloadFeedback::showStatus(const std::optional<std::string>& text) {
    if (GameObject* strip = m_downloadStatus.get())
        strip->setActive(text.has_value());
    if (Text* label = m_downloadStatusText.get())
        label->text = text.value_or(std::string());
}

void LessonDownloadFeedback::visitRefs(RefVisitor& visitor) {
    visitor(m_downloadStatus);
    visitor(m_downloadStatusText);
    visitor(m_popup);
}

}  // namespace wf
