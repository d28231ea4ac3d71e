#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "lessons/lesson_download.h"

namespace wf {

class GameObject;
class PopupDialog;
class RefVisitor;
class Text;
class Time;
struct AppServices;

// What a lesson browser shows of a package download: a strip with its progress and a Cancel while
// it runs, one download at a time, and a popup that says why one failed. A page open in the web
// view lies over the screen in a window of its own and would hide the popup, so a failure that
// ends under one waits until the page is closed. Both lesson browsers hold one.
class LessonDownloadFeedback {
  public:
    // While it lives, the download of one package: the strip shows it, and a second download is
    // refused. It goes with the routine that holds it, even one that dies with its screen.
    class Running {
      public:
        Running(LessonDownloadFeedback& feedback, std::string package);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

        // Downloads and unpacks `url` (downloadLessonPackage) with its progress on the strip, the
        // work spread over frames on `time`. `files` ends with the entries this package wrote; it
        // stays empty after a cancel, which keeps nothing, and after a failure, which the popup
        // tells (held back while `pageUp`). The installation stays recorded as under way.
        Routine download(const AppServices& services, std::string url, const Time& time, const bool& pageUp,
                         std::optional<std::vector<std::string>>& files);
        // Cancel was pressed since it began.
        bool cancelled() const { return *m_cancelled; }
        const std::shared_ptr<bool>& cancelFlag() const { return m_cancelled; }

      private:
        LessonDownloadFeedback& m_feedback;
        std::shared_ptr<bool> m_cancelled = std::make_shared<bool>(false);
    };

    LessonDownloadFeedback() = default;
    // A copy shows on the same scene parts, with no download or failure of its own.
    LessonDownloadFeedback(const LessonDownloadFeedback& other);
    LessonDownloadFeedback& operator=(const LessonDownloadFeedback&) = delete;

    // ---- the scene (set by the builder) --------------------------------------------------------
    // The strip along the bottom, with the download's text and its Cancel.
    Ref<GameObject> m_downloadStatus;
    Ref<Text> m_downloadStatusText;
    Ref<PopupDialog> m_popup;

    // The package that downloads now.
    const std::optional<std::string>& downloading() const { return m_downloading; }
    // While a download runs, says so (a second one would list its package twice) and returns
    // true; `url` is not sent.
    bool refuseWhileBusy(const std::string& url, bool pageUp);
    // While `package` itself downloads again, says so and returns true: its files would go while
    // the download lists them as its own.
    bool refuseRemovalWhileDownloading(const std::string& package);
    // Cancel on the strip: the running download ends without keeping anything.
    void cancel();
    // Shows why a download failed, or holds it back while a page is up.
    void fail(std::string why, bool pageUp);
    // A page has closed: the failure held back, if any, now shows.
    void pageClosed();
    bool failurePending() const { return m_pendingFailure.has_value(); }

    void visitRefs(RefVisitor& visitor);

  private:
    // Shows the strip with `text`, or hides it for none.
    void showStatus(const std::optional<std::string>& text);

    std::optional<std::string> m_downloading;
    std::weak_ptr<bool> m_cancelled;
    std::optional<std::string> m_pendingFailure;
};

}  // namespace wf
