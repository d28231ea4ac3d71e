#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/ref.h"
#include "engine/result.h"
#include "lessons/lesson_download_feedback.h"
#include "lessons/menu_item.h"
#include "lessons/ui_menu_entry.h"
#include "services/app_services.h"
#include "viewer/web_view_object.h"

namespace wf {

class Button;
class GameObject;
class InputField;
class NativeObject;
class PopupDialog;
class Text;
class UIHorizontalTabs;

// The text-menu lesson browser: the built-in lesson list as a tree of text entries, one level on
// show at a time, with a title line holding the path, a back control and the sibling tabs. A leaf
// opens a sample lesson page in the phone's native view or in the embedded web view.
class UITextButtonsMenu : public Cloneable<UITextButtonsMenu, Behaviour> {
  public:
    // The app's native page view on Android, started with a URL and this screen's object name.
    static constexpr const char* ANDROID_WEBVIEW_CLASS = "com.tarnwell.webview.KVTWebviewFragment";
    // The sample pages in the built-in assets that every leaf opens.
    static constexpr const char* FLASHCARDS_PAGE = "RovazovOdodud/assets/pages/flashcards/index.html";
    static constexpr const char* LESSON_PAGE = "RovazovOdodud/index.html";

    UITextButtonsMenu();
    // A copy shares the scene parts and facilities but starts with no tree, view or page.
    UITextButtonsMenu(const UITextButtonsMenu& other);
    ~UITextButtonsMenu() override;

    // The program's services; it outlives the screen. Without a web view platform (or native
    // bridge on a phone) pages do not open, and the menu stays as it is.
    void configure(const AppServices& services) { m_services = services; }

    Ref<GameObject> m_loadZipUrlPanel;
    Ref<InputField> m_zipUrl;
    Ref<Text> m_titleText;
    Ref<Button> m_backBtn;
    // Back to the reader library; in the back control's place while that is hidden (the root level).
    Ref<Button> m_homeBtn;
    Ref<Button> m_downloadBtn;
    // Carries a UIMenuEntry; its parent is the list container.
    Ref<GameObject> entryTemplate;
    Ref<GameObject> m_webViewRefRect;
    Ref<UIHorizontalTabs> horizontalTabs;
    Ref<WebViewObject> webView;
    bool webViewShowing = false;
    // The download's strip with Cancel, one at a time, and the popup that says why one failed.
    LessonDownloadFeedback downloads;

    // The built-in lesson list, set on construction.
    std::vector<std::string> paths;
    std::unique_ptr<MenuItem> rootMenuItem;
    // The node whose children are on show; null before start.
    MenuItem* currentMenu = nullptr;
    std::unique_ptr<NativeObject> androidWebView;

    void start() override;

    void expandMenu(MenuItem* menuItem);
    void collapseMenu(MenuItem* menuItem);
    // The entry's button: after the 0.2 s press animation, a branch opens or closes and a leaf
    // opens its sample page.
    void onMenuEntryClick(UIMenuEntry* entry);
    void onBackBtnPressed();
    void onHomeBtnPressed();
    // Escape goes back while the back control is shown.
    bool onCancelKey() override;
    void Launch(const std::string& url);

    // The zip-URL panel and the download of a lesson package: the archive's entries go under the
    // data root with a list of them beside, and the package joins the "packages" list that the
    // lesson package browser shows. No pages are generated and no view changes.
    void showLoadUrl();
    void closeLoadUrl();
    // Starts _startDownload with the field's text as it stands, then closes the panel.
    void startDownload();
    // Cancel on the download strip.
    void cancelDownload() { downloads.cancel(); }
    // Takes a package off the list and deletes the files its list names, then the list.
    void removeLessonContents(const std::string& lessonId);
    Routine _startDownload(std::string url);
    // Names relative to the data root.
    Result<std::vector<std::string>> readTextFileToList(const std::string& fileName) const;
    Result<> writeToTextFile(const std::vector<std::string>& L, const std::string& fileName) const;

    void visitRefs(RefVisitor& visitor) override;

    // The root's own entry; it is not shown, and the level filter starts from it.
    UIMenuEntry* rootEntry() const { return m_rootEntry.get(); }

  private:
    void entryClicked(UIMenuEntry* entry);
    void setTitle(const std::string& title);
    void setBackShown(bool shown);
    void showBackForLevel();
    void runLevelFilter(const std::string& title);
    void scrollListToTop();
    void launchEmbedded(const std::string& url);
    // Where `obj`'s rectangle lies on the screen, for framing the web view over it.
    std::optional<ScreenRect> screenRectOf(const GameObject* obj) const;

    NotNull<const AppServices> m_services{noServices()};
    Ref<UIMenuEntry> m_rootEntry;
};

}  // namespace wf
