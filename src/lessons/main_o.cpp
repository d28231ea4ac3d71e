// MainO's views: the title, the lesson list, the page list, a page in the web view, previous,
// next and back.

#include "lessons/main_o.h"

#include <algorithm>
#include <filesystem>

#include "catalogue/storage_layout.h"
#include "engine/button.h"
#include "engine/canvas_fit.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input_field.h"
#include "engine/instantiate.h"
#include "engine/layout.h"
#include "engine/log.h"
#include "engine/scroll_rect.h"
#include "engine/text.h"
#include "home/settings_panel_view.h"
#include "lessons/lesson_changes.h"
#include "lessons/lesson_packages.h"
#include "platform/app_facts.h"
#include "platform/text_collation.h"
#include "platform/web_view.h"
#include "services/app_services.h"
#include "services/popup_dialog.h"
#include "viewer/web_view_object.h"

namespace wf {

namespace {

// Gives the short name for labels and the title: "pack/ch1/1.html" becomes "1.html", and a name
// without a "/" stays whole.
std::string afterLastSlash(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What a lesson's page may open, as a reader's page keeps to its reader's folder: the top folders
// of its lesson's pages, and the pages that lie at the top of the data folder themselves. Another
// package's pages, the catalogue and the app's records are the data folder's too, and go through
// the way out instead.
std::vector<std::filesystem::path> lessonFoldersOf(const std::string& dataRoot,
                                                   const std::vector<std::string>& pages) {
    std::vector<std::filesystem::path> folders;
    for (const std::string& page : pages) {
        // Cut at the first "/", so "pack/ch1/1.html" gives the folder "pack" under the root, while
        // "1.html" gives only that page and not the whole root.
        const std::size_t slash = page.find('/');
        std::filesystem::path folder =
            joinPath(dataRoot, slash == std::string::npos ? page : page.substr(0, slash));
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(std::move(folder));
    }
    return folders;
}

}  // namespace

// Finds the object to switch on or off for a list: the parent when its ScrollRect scrolls this
// container, so that the whole scroll view goes with it, otherwise the container itself. A null
// container comes back as null.
GameObject* MainO::listView(GameObject* container) {
    GameObject* parent = container ? container->parent() : nullptr;
    ScrollRect* scroll = parent ? parent->getComponent<ScrollRect>() : nullptr;
    return scroll && scroll->content.get() == container ? parent : container;
}

namespace {

// A list shown afresh starts at its top.
void scrollToTop(GameObject* container) {
    GameObject* view = MainO::listView(container);
    ScrollRect* scroll = view ? view->getComponent<ScrollRect>() : nullptr;
    if (!scroll)
        return;
    // The scroll position is a fraction of the content's height, so entries just added or hidden
    // must be laid out before it is set. Stopping the movement keeps an earlier fling from
    // carrying the fresh list away from its top.
    rebuildLayoutNow(view);
    scroll->stopMovement();
    scroll->setVerticalNormalizedPosition(1);
}

// The child at `index` of `container`, first cloning `templ` into it when there are not enough.
GameObject* reuseOrClone(GameObject* container, GameObject* templ, int index) {
    // Adds one clone at most, so callers must ask for indexes in rising order from 0. The template
    // is itself a child of the container: when it is the only one, index 0 returns the template
    // and index 1 makes the first clone.
    if (container->childCount() <= index)
        instantiate(templ, container);
    return container->child(index);
}

}  // namespace

// Has to run before start(), which reaches the preferences through m_services.
void MainO::configure(const AppServices& services) {
    m_services = services;
    m_exitGate.configure(services);
}

// The root title stays at the bottom of siteNavStk, so its size tells the view: 1 for the lesson
// list, 2 for a lesson's pages, 3 with a page open. The list is shown at once and drawn again when
// the leftovers are done.
void MainO::start() {
    siteNavStk.push_back(ROOT_TITLE);
    showLessonsThumbs();
    startRoutine(finishLeftovers());
}

Routine MainO::finishLeftovers() {
    co_await finishInterruptedLessonChanges(m_services);
    // A removal it finished took its package off the list shown meanwhile.
    if (lessonListShown())
        showLessonsThumbs();
}

void MainO::visitRefs(RefVisitor& visitor) {
    visitor(m_loadZipUrlPanel);
    visitor(m_zipUrl);
    visitor(m_titleText);
    visitor(m_backBtn);
    visitor(m_homeBtn);
    visitor(m_prevBtn);
    visitor(m_nextBtn);
    visitor(m_downloadBtn);
    visitor(m_removeBtn);
    visitor(m_popup);
    visitor(m_grownUpGate);
    visitor(m_webViewRefRect);
    visitor(lessonThumbTemplate);
    visitor(pageThumbTemplate);
    visitor(webView);
    downloads.visitRefs(visitor);
}

std::string MainO::dataRoot() const {
    return m_services->dataRoot;
}

// The list is whatever holds the template, so the template must stay inside it. Without a template
// there is no list, and callers check for null.
GameObject* MainO::lessonList() const {
    GameObject* t = lessonThumbTemplate.get();
    return t ? t->parent() : nullptr;
}

GameObject* MainO::pageList() const {
    GameObject* t = pageThumbTemplate.get();
    return t ? t->parent() : nullptr;
}

void MainO::setShown(const Ref<Button>& control, bool shown) {
    if (Button* b = control.get())
        b->gameObject()->setActive(shown);
}

// Back and home take turns: one of them is shown whenever the other is hidden.
void MainO::setBackShown(bool shown) {
    setShown(m_backBtn, shown);
    setShown(m_homeBtn, !shown);
}

void MainO::onHomeBtnPressed() {
    m_services->navigator.show("home");
}

// Entries are reused between drawings, so this sets everything anew: it shows an entry hidden by a
// shorter list and replaces the old click handler, which would still open the earlier lesson or
// page.
void MainO::setThumb(GameObject* thumb, const std::string& label, std::function<void()> onClick) {
    thumb->setActive(true);
    if (Text* text = thumb->getComponentInChildren<Text>(true))
        text->text = label;
    Button* button = thumb->getComponent<Button>();
    if (!button)
        button = thumb->addComponent<Button>();
    button->onClick = [onClick = std::move(onClick)](GameObject*) { onClick(); };
}

// Walks from the top of the stack down, so the current view comes first: a page "1.html" in the
// lesson "pack" reads "1.html < pack < " and then the root title.
void MainO::printSiteNavStk() {
    std::string title;
    for (auto it = siteNavStk.rbegin(); it != siteNavStk.rend(); ++it)
        title += (title.empty() ? "" : " < ") + *it;
    if (Text* t = m_titleText.get())
        t->text = title;
}

void MainO::showLoadUrl() {
    if (GameObject* panel = m_loadZipUrlPanel.get())
        panel->setActive(true);
}

void MainO::closeLoadUrl() {
    if (GameObject* panel = m_loadZipUrlPanel.get())
        panel->setActive(false);
}

void MainO::showLessonsThumbs() {
    printSiteNavStk();
    setBackShown(false);
    setShown(m_prevBtn, false);
    setShown(m_nextBtn, false);
    setShown(m_downloadBtn, true);
    setShown(m_removeBtn, false);

    const std::vector<std::string> packages = readPackageList(m_services->preferences);
    GameObject* container = lessonList();
    GameObject* templ = lessonThumbTemplate.get();
    if (!container || !templ)
        return;
    listView(container)->setActive(true);
    const int count = static_cast<int>(packages.size());
    for (int i = 0; i < count; ++i) {
        const std::string id = packages[static_cast<std::size_t>(i)];
        // The handler outlives this call, so it copies the id and holds a Ref, which it checks at
        // the click in case the screen is gone.
        setThumb(reuseOrClone(container, templ, i), id, [self = Ref<MainO>(this), id] {
            if (MainO* s = self.get())
                s->openLesson(id);
        });
    }
    // Surplus entries are hidden, not destroyed, so a longer list can use them again. With no
    // packages this hides the template too, and setThumb shows it again when needed.
    for (int i = count; i < container->childCount(); ++i)
        container->child(i)->setActive(false);
}

void MainO::openLesson(const std::string& lessonId) {
    if (GameObject* container = lessonList())
        listView(container)->setActive(false);
    // Pushed before the pages are shown because showPagesThumbs prints the title from the stack;
    // the failure path pops it again before the lesson list prints its own.
    siteNavStk.push_back(lessonId);
    Result<std::vector<std::string>> pages = readTextFileToList(packageIndexList(lessonId));
    if (pages) {
        showPagesThumbs(std::move(pages).value());
        scrollToTop(pageList());
        return;
    }
    siteNavStk.pop_back();
    // A lesson whose index list cannot be read is removed, not just skipped, unless its download
    // is still running.
    Log::error("Error opening Lesson " + lessonId + " : " + pages.error());
    // A download of it under way lists it again, index list and all, with the files it finds.
    if (!downloads.refuseRemovalWhileDownloading(lessonId))
        removeLessonContents(lessonId);
    showLessonsThumbs();
}

void MainO::showPagesThumbs(std::vector<std::string> filePaths) {
    printSiteNavStk();
    setBackShown(true);
    setShown(m_prevBtn, false);
    setShown(m_nextBtn, false);
    setShown(m_downloadBtn, false);
    setShown(m_removeBtn, true);

    // The sorted order is kept in currentShowingPages, so previous and next follow the order of
    // the thumbs.
    sortCultureAware(filePaths);
    currentShowingPages = std::move(filePaths);

    GameObject* container = pageList();
    GameObject* templ = pageThumbTemplate.get();
    if (!container || !templ)
        return;
    listView(container)->setActive(true);
    int n = 0;
    for (const std::string& entry : *currentShowingPages) {
        // Names starting with "._" are the side files macOS adds to archives, not pages, though
        // they may end in ".html". n counts only the entries shown, so a skipped one leaves no gap
        // in the thumbs.
        if (!entry.ends_with(".html") || entry.find("/._") != std::string::npos)
            continue;
        setThumb(reuseOrClone(container, templ, n), afterLastSlash(entry), [self = Ref<MainO>(this), entry] {
            if (MainO* s = self.get())
                s->Launch(entry, true);
        });
        ++n;
    }
    for (int i = n; i < container->childCount(); ++i)
        container->child(i)->setActive(false);
}

// Opens a page over the lists and pushes its name on the stack; a caller that replaces an open
// page pops the old name first. givenUrl stays the relative entry while url may become a full
// address, since the page list and the folders below need the relative form.
void MainO::Launch(const std::string& givenUrl, bool isInPersistentData) {
    std::string url = givenUrl;
    Log::info("Launch(" + url + "," + (isInPersistentData ? "True" : "False") + ")");
    if (currentShowingPages) {
        const auto& pages = *currentShowingPages;
        const auto it = std::find(pages.begin(), pages.end(), url);
        // Of three pages, index 0 offers only next, 1 offers both and 2 only previous. A page not
        // in the list gets -1, which hides previous and lets next lead to index 0.
        pageIdx = it == pages.end() ? -1 : static_cast<int32_t>(it - pages.begin());
        setShown(m_prevBtn, pageIdx > 0);
        setShown(m_nextBtn, pageIdx < static_cast<int32_t>(pages.size()) - 1);
    }
    siteNavStk.push_back(afterLastSlash(url));
    printSiteNavStk();
    setShown(m_removeBtn, false);

    WebViewPlatform& platform = m_services->webViews;
    if (isInPersistentData) {
        url = platform.persistentDataUrl(url);
        Log::info("FULL URL : " + url);
    }

    WebViewObject* holder = webView.get();
    // One web view serves page after page. A new one is made only when there is none yet or the
    // last one has closed, so the handlers below are set once per view and look up the screen's
    // state when they are called.
    if (!holder || !holder->view()) {
        // A view that closed itself is gone for good; its object goes with it.
        if (holder)
            engine().destroy(holder->gameObject());
        GameObject* obj = engine().createObject("webView", gameObject());
        holder = obj->addComponent<WebViewObject>(platform.create());
        webView = holder;
        WebView* view = holder->view();
        if (!view) {
            Log::error("Launch: the web view could not be made");
            return;
        }
        view->setReferenceRect([self = Ref<MainO>(this)]() -> std::optional<ScreenRect> {
            MainO* s = self.get();
            GameObject* frame = s ? s->m_webViewRefRect.get() : nullptr;
            if (!frame)
                return std::nullopt;
            const ScreenSize screen = s->m_services->appFacts->screenSize();
            // The frame is measured in canvas units and the view is placed in window pixels, so
            // the rectangle goes through the canvas fit for the current screen size and is rounded
            // to whole pixels.
            const PixelRect r = CanvasFit::fit(s->engine().canvasSize(), screen.width, screen.height)
                                    .toWindowRect(frame->canvasRect());
            return ScreenRect{static_cast<int>(std::lround(r.left)), static_cast<int>(std::lround(r.top)),
                              static_cast<int>(std::lround(r.width)),
                              static_cast<int>(std::lround(r.height))};
        });
        view->onNavigationRefused = [self = Ref<MainO>(this)](WebView&, const std::string& outside) {
            if (MainO* s = self.get())
                s->m_exitGate.askToOpenFromPage(s->m_popup.get(), s->m_grownUpGate.get(), s->webView.get(),
                                                outside);
        };
        view->onShouldClose = [self = Ref<MainO>(this)](WebView&) {
            Log::info("*****webView.onShouldClose!!!");
            // Closing from within the view takes the same path as the back button, so the stack,
            // the title and a failure held back are dealt with alike.
            if (MainO* s = self.get())
                s->onBackBtnPressed();
            return true;
        };
    }
    WebView* view = holder->view();
    // Lesson packages come from any address a grown-up once typed.
    view->contentFolders.clear();
    // The view is reused, so the folders are set anew for each page, before it loads; otherwise
    // those of the last lesson would still count. The opened page is added because it may not be
    // in the list. A page from elsewhere leaves the folders empty.
    if (isInPersistentData && !m_services->dataRoot.empty()) {
        std::vector<std::string> pages = currentShowingPages.value_or(std::vector<std::string>{});
        pages.push_back(givenUrl);
        view->contentFolders = lessonFoldersOf(m_services->dataRoot, pages);
    }
    view->load(url);
    view->show(WebViewTransition{false, WebViewEdge::None, 0.4f, {}});
    webViewShowing = true;
}

void MainO::onPrevBtnPressed() {
    if (!currentShowingPages || pageIdx <= 0)
        return;
    // Launch pushes the new page's name, so the old one goes first; otherwise the title would grow
    // with every step and back would need several presses to leave.
    siteNavStk.pop_back();
    --pageIdx;
    Launch((*currentShowingPages)[static_cast<std::size_t>(pageIdx)], true);
}

void MainO::onNextBtnPressed() {
    // The size is cast to a signed type before 1 is taken off: an empty list gives -1 and stops
    // here, where an unsigned size would wrap round to a huge number.
    if (!currentShowingPages || pageIdx >= static_cast<int32_t>(currentShowingPages->size()) - 1)
        return;
    siteNavStk.pop_back();
    ++pageIdx;
    Launch((*currentShowingPages)[static_cast<std::size_t>(pageIdx)], true);
}

// Acts as the back button only while that is visible. False tells the caller that nothing was done
// with the key, as on the lesson list.
bool MainO::onCancelKey() {
    const Button* back = m_backBtn.get();
    if (!back || !back->gameObject()->activeInHierarchy())
        return false;
    onBackBtnPressed();
    return true;
}

void MainO::onBackBtnPressed() {
    GameObject* pages = pageList();
    // Tested first because Launch leaves the page list active under the web view: with a page open
    // both conditions hold, and the second would skip the page list and go straight to the
    // lessons.
    if (webViewShowing) {
        if (!siteNavStk.empty())
            siteNavStk.pop_back();
        if (WebViewObject* holder = webView.get())
            if (WebView* view = holder->view())
                view->hide(WebViewTransition{false, WebViewEdge::None, 0.4f, {}});
        webViewShowing = false;
        // Drawn after the pop, so the title no longer names the page. It gets a copy of the list,
        // which showPagesThumbs sorts and stores again.
        showPagesThumbs(currentShowingPages.value_or(std::vector<std::string>()));
        // Comes after the view is hidden, since a popup shown earlier would lie beneath it.
        downloads.pageClosed();
    } else if (pages && listView(pages)->activeSelf()) {
        if (!siteNavStk.empty())
            siteNavStk.pop_back();
        // Forgets the lesson's pages, so previous and next have nothing left to step through.
        currentShowingPages.reset();
        listView(pages)->setActive(false);
        showLessonsThumbs();
    }
    // Only the root title left means the lesson list, where home takes the place of back.
    setBackShown(siteNavStk.size() > 1);
}

}  // namespace wf
