// The menu half of the text-menu screen: building the tree, opening and closing levels, entry
// clicks and back.

#include "lessons/ui_text_buttons_menu.h"

#include <algorithm>
#include <cctype>

#include "engine/button.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input_field.h"
#include "engine/instantiate.h"
#include "engine/layout.h"
#include "engine/log.h"
#include "engine/scroll_rect.h"
#include "engine/text.h"
#include "lessons/lesson_changes.h"
#include "lessons/text_menu_lessons.h"
#include "lessons/ui_horizontal_tabs.h"
#include "lessons/ui_menu_entry.h"
#include "platform/native_view_bridge.h"
#include "platform/web_view.h"
#include "services/app_services.h"
#include "services/popup_dialog.h"

namespace wf {

UITextButtonsMenu::UITextButtonsMenu() : paths(builtInLessonPaths().begin(), builtInLessonPaths().end()) {}

UITextButtonsMenu::UITextButtonsMenu(const UITextButtonsMenu& other)
    : Cloneable(other),
      m_loadZipUrlPanel(other.m_loadZipUrlPanel),
      m_zipUrl(other.m_zipUrl),
      m_titleText(other.m_titleText),
      m_backBtn(other.m_backBtn),
      m_homeBtn(other.m_homeBtn),
      m_downloadBtn(other.m_downloadBtn),
      entryTemplate(other.entryTemplate),
      m_webViewRefRect(other.m_webViewRefRect),
      horizontalTabs(other.horizontalTabs),
      downloads(other.downloads),
      paths(other.paths),
      m_services(other.m_services) {}

UITextButtonsMenu::~UITextButtonsMenu() = default;

void UITextButtonsMenu::visitRefs(RefVisitor& visitor) {
    visitor(m_loadZipUrlPanel);
    visitor(m_zipUrl);
    visitor(m_titleText);
    visitor(m_backBtn);
    visitor(m_homeBtn);
    visitor(m_downloadBtn);
    visitor(entryTemplate);
    visitor(m_webViewRefRect);
    visitor(horizontalTabs);
    visitor(webView);
    visitor(m_rootEntry);
    downloads.visitRefs(visitor);
}

void UITextButtonsMenu::start() {
    startRoutine(finishInterruptedLessonChanges(m_services));
    rootMenuItem = std::make_unique<MenuItem>("Wrenfold");
    for (const std::string& path : paths)
        rootMenuItem->add(path, path);
    currentMenu = rootMenuItem.get();
    setBackShown(false);

    GameObject* tmpl = entryTemplate.get();
    GameObject* list = tmpl ? tmpl->parent() : nullptr;
    if (!tmpl || !list) {
        Log::error("UITextButtonsMenu: no entry template in a list container");
        return;
    }
    tmpl->setActive(false);
    // The root's entry is never shown: it sits under an inactive holder of its own, so it is out
    // of the list and out of sight, and only starts the level filter.
    GameObject* holder = engine().createObject("rootEntry", gameObject());
    holder->setActive(false);
    GameObject* rootObj = instantiate(tmpl, holder);
    if (UIMenuEntry* entry = rootObj->getComponent<UIMenuEntry>()) {
        entry->initialize(rootMenuItem.get());
        m_rootEntry = entry;
    }
    rootMenuItem->container = list;

    expandMenu(rootMenuItem.get());
    if (rootMenuItem->hasChildren())
        expandMenu(rootMenuItem->subItems.front().get());
}

void UITextButtonsMenu::expandMenu(MenuItem* menuItem) {
    if (!menuItem)
        return;
    GameObject* container = menuItem->container.get();
    GameObject* tmpl = entryTemplate.get();
    if (!container || !tmpl) {
        Log::warning("expandMenu: " + menuItem->toString() + " has no entry to open in");
        return;
    }
    for (const auto& child : menuItem->subItems) {
        GameObject* obj = instantiate(tmpl, container);
        obj->setActive(true);
        if (UIMenuEntry* entry = obj->getComponent<UIMenuEntry>())
            entry->initialize(child.get());
    }
    // A level opened by a tab or at start shows its entry's icon as open, as a click does.
    if (UIMenuEntry* own = menuItem->uiMenuEntry.get())
        own->setIconMaximize();
    const std::string title = menuItem->toString();
    setTitle(title);
    currentMenu = menuItem;
    showBackForLevel();
    runLevelFilter(title);
    scrollListToTop();
    if (UIHorizontalTabs* tabs = horizontalTabs.get())
        tabs->showSiblingTabsOf(menuItem);
}

void UITextButtonsMenu::collapseMenu(MenuItem* menuItem) {
    if (!menuItem)
        return;
    if (GameObject* container = menuItem->container.get()) {
        // Destroying detaches at once, so the count drops with each pass although the objects are
        // freed only at the frame's end.
        while (container->childCount() > 1) {
            GameObject* last = container->child(container->childCount() - 1);
            engine().destroy(last);
        }
    }
    for (const auto& child : menuItem->subItems)
        child->uiMenuEntry.reset();
    // Closed by back or a tab as well as by a click: the icon says closed in every case.
    if (UIMenuEntry* own = menuItem->uiMenuEntry.get())
        own->setIconMinimize();
    if (!menuItem->parent)
        return;
    const std::string title = menuItem->parent->toString();
    setTitle(title);
    currentMenu = menuItem->parent;
    runLevelFilter(title);
}

void UITextButtonsMenu::onMenuEntryClick(UIMenuEntry* entry) {
    if (!entry)
        return;
    Ref<UIMenuEntry> clicked(entry);
    entry->playClickedAnim([this, clicked] {
        if (UIMenuEntry* e = clicked.get())
            entryClicked(e);
    });
}

void UITextButtonsMenu::entryClicked(UIMenuEntry* entry) {
    MenuItem* node = entry->menuItem;
    if (!node)
        return;
    if (node->hasChildren()) {
        GameObject* container = node->container.get();
        if (container && container->childCount() > 1) {
            collapseMenu(node);
            entry->setIconMinimize();
            // Closing by a click leaves the parent's level on show; its tabs and back control
            // follow, as after back.
            if (UIHorizontalTabs* tabs = horizontalTabs.get())
                tabs->showSiblingTabsOf(currentMenu);
            showBackForLevel();
        } else {
            expandMenu(node);
            entry->setIconMaximize();
        }
        return;
    }
    std::string lowered = node->toString();
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const char* page = lowered.find("flashcards") != std::string::npos ? FLASHCARDS_PAGE : LESSON_PAGE;
    Launch(m_services->webViews->assetUrl(page));
    setTitle(node->toString());
}

bool UITextButtonsMenu::onCancelKey() {
    const Button* back = m_backBtn.get();
    if (!back || !back->gameObject()->activeInHierarchy())
        return false;
    onBackBtnPressed();
    return true;
}

void UITextButtonsMenu::onBackBtnPressed() {
    if (webViewShowing) {
        if (WebViewObject* holder = webView.get()) {
            if (WebView* view = holder->view())
                view->hide({});
        }
        webViewShowing = false;
        if (Button* download = m_downloadBtn.get())
            download->gameObject()->setActive(true);
        setBackShown(currentMenu && currentMenu->parent);
        downloads.pageClosed();
        return;
    }
    if (!currentMenu || !currentMenu->parent)
        return;
    if (UIHorizontalTabs* tabs = horizontalTabs.get())
        tabs->showSiblingTabsOf(currentMenu->parent);
    collapseMenu(currentMenu);
    showBackForLevel();
}

void UITextButtonsMenu::showLoadUrl() {
    if (GameObject* panel = m_loadZipUrlPanel.get())
        panel->setActive(true);
}

void UITextButtonsMenu::closeLoadUrl() {
    if (GameObject* panel = m_loadZipUrlPanel.get())
        panel->setActive(false);
}

void UITextButtonsMenu::startDownload() {
    const std::string url = m_zipUrl ? m_zipUrl->text() : std::string();
    closeLoadUrl();
    if (downloads.refuseWhileBusy(url, webViewShowing))
        return;
    startRoutine(_startDownload(url));
}

void UITextButtonsMenu::setTitle(const std::string& title) {
    if (Text* text = m_titleText.get())
        text->text = title;
}

void UITextButtonsMenu::setBackShown(bool shown) {
    if (Button* back = m_backBtn.get())
        back->gameObject()->setActive(shown);
    if (Button* home = m_homeBtn.get())
        home->gameObject()->setActive(!shown);
}

void UITextButtonsMenu::onHomeBtnPressed() {
    m_services->navigator.show("home");
}

void UITextButtonsMenu::showBackForLevel() {
    // Two levels below the root or deeper: the first level is reached through the tabs.
    setBackShown(currentMenu && currentMenu->parent && currentMenu->parent->parent);
}

void UITextButtonsMenu::runLevelFilter(const std::string& title) {
    if (UIMenuEntry* root = m_rootEntry.get())
        root->showOnlyCurrentLevelMenuItems(title, 0);
}

void UITextButtonsMenu::scrollListToTop() {
    ScrollRect* scroll = gameObject()->getComponentInChildren<ScrollRect>(true);
    if (!scroll)
        return;
    // The new entries are measured first, so the top is the top of the level just opened.
    if (GameObject* content = scroll->content.get())
        rebuildLayoutNow(content);
    scroll->setVerticalNormalizedPosition(1);
}

}  // namespace wf
