#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/ref.h"
#include "engine/result.h"
#include "home/exit_gate.h"
#include "lessons/lesson_download_feedback.h"
#include "services/app_services.h"

namespace wf {

class Button;
class GameObject;
class InputField;
class PopupDialog;
class SettingsPanelView;
class Text;
class WebViewObject;

// The lesson package browser: lesson packages are ZIP archives of HTML lessons that the user
// downloads by typing or pasting an archive URL. Three views: the lesson list (a text thumbnail per
// downloaded package), the page list of one lesson (a text thumbnail per page) and a page open in
// the web view, with previous/next over the whole page list and back. The title shows the path,
// "Larkmoor" first. Its only shared state is the "packages" preference (lesson_packages.h), which
// the text-menu browser appends to as well.
//
// It does not derive from BaseUtilsMono: the request runner, the unpacker and the text-file
// operations are the shared free functions, wrapped here where this screen differs (in-memory
// extraction; file names relative to the data root).
class MainO : public Cloneable<MainO, Behaviour> {
  public:
    static constexpr const char* ROOT_TITLE = "Larkmoor";

    MainO() = default;
    // A copy shares the settings but none of the original's view, lists or path.
    MainO(const MainO& other) : Cloneable(other), m_services(other.m_services) {}

    // The program's services, which outlive the screen; the scene builder calls this first.
    void configure(const AppServices& services);

    // ---- the scene (set by the builder) --------------------------------------------------------
    Ref<GameObject> m_loadZipUrlPanel;
    Ref<InputField> m_zipUrl;
    Ref<Text> m_titleText;
    Ref<Button> m_backBtn;
    // Back to the reader library; in the back control's place while that is hidden (the lesson list).
    Ref<Button> m_homeBtn;
    Ref<Button> m_prevBtn;
    Ref<Button> m_nextBtn;
    Ref<Button> m_downloadBtn;
    // Removes the open lesson's package, after a question (and the grown-ups' one with
    // gateEveryExit); shown with the page list.
    Ref<Button> m_removeBtn;
    // The removal question.
    Ref<PopupDialog> m_popup;
    // The grown-ups' question in front of removal when gateEveryExit is on.
    Ref<SettingsPanelView> m_grownUpGate;
    // A page's link out of the data folder asks here first.
    ExitGate m_exitGate;
    // The frame the web view covers.
    Ref<GameObject> m_webViewRefRect;
    // Templates; each one's parent is its list container.
    Ref<GameObject> lessonThumbTemplate;
    Ref<GameObject> pageThumbTemplate;

    // ---- state ----------------------------------------------------------------------------------
    // Created on the first Launch on an object of its own, reused afterwards; empty once it has
    // closed itself.
    Ref<WebViewObject> webView;
    bool webViewShowing = false;
    // The page list of the open lesson, sorted; none while the lesson list is shown.
    std::optional<std::vector<std::string>> currentShowingPages;
    // Position of the open page in currentShowingPages; -1 when the launched URL is not in it.
    int32_t pageIdx = -1;
    // The navigation path, bottom first.
    std::vector<std::string> siteNavStk;
    // The download's strip with Cancel, one at a time, and the popup that says why one failed.
    LessonDownloadFeedback downloads;

    // ---- operations the controls call ----------------------------------------------------------
    void showLoadUrl();
    void closeLoadUrl();
    // Starts _startDownload with the field's text as it stands, then closes the panel.
    void startDownload();
    void onPrevBtnPressed();
    void onNextBtnPressed();
    void onBackBtnPressed();
    void onHomeBtnPressed();
    // Cancel on the download strip.
    void cancelDownload();
    // Remove on the page list: asks, then removes the open lesson's package.
    void onRemoveBtnPressed();
    // Escape goes back while the back control is shown.
    bool onCancelKey() override;
    // Opens `url` in the web view; `isInPersistentData`: `url` is relative to the data root.
    void Launch(const std::string& url, bool isInPersistentData);

    // ---- internal operations -------------------------------------------------------------------
    void printSiteNavStk();
    void showLessonsThumbs();
    void showPagesThumbs(std::vector<std::string> filePaths);
    void openLesson(const std::string& lessonId);
    void removeLessonContents(const std::string& lessonId);
    Routine _startDownload(std::string url);
    // What a crash left, finished off the frame; the lesson list is shown afresh after it.
    Routine finishLeftovers();

    // Every page deeper than its lesson's top folder gets a copy directly in the top folder with
    // its relative links pointed back into the folders it came from; the lesson's page list.
    // Names that would leave `root` are neither read nor written; a copy never replaces a file
    // unless `ownedBefore` (the package's earlier list) names it, nor lands on the app's own files.
    static std::vector<std::string> autoGenerateRootLevelHtmls(const std::string& root,
                                                               const std::vector<std::string>& filePaths,
                                                               const std::vector<std::string>& ownedBefore);
    // The text-file operations with names relative to the data root.
    Result<std::vector<std::string>> readTextFileToList(const std::string& fileName) const;
    Result<> writeToTextFile(const std::vector<std::string>& L, const std::string& fileName) const;

    void start() override;
    void visitRefs(RefVisitor& visitor) override;

    // What shows or hides a list: the scroll view it lies in when it has one, else the list itself.
    static GameObject* listView(GameObject* container);

  private:
    // Labels the thumbnail and gives its button the one handler this screen adds.
    static void setThumb(GameObject* thumb, const std::string& label, std::function<void()> onClick);
    void setShown(const Ref<Button>& control, bool shown);
    // Back, or home where there is nothing to go back to.
    void setBackShown(bool shown);
    void removeOpenLesson();
    bool lessonListShown() const;
    GameObject* lessonList() const;
    GameObject* pageList() const;
    std::string dataRoot() const;

    NotNull<const AppServices> m_services{noServices()};
};

}  // namespace wf
