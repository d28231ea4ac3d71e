// Opening a leaf's page: which sample page, the embedded web view with its handlers and close
// script, and the phone's native view.

#include <string>
#include <vector>

#include "text_menu_fixture.h"

namespace wf::lessontest {
namespace {

const std::string LESSON_URL = "file:///assets/RovazovOdodud/index.html";
const std::string FLASHCARDS_URL = "file:///assets/RovazovOdodud/assets/pages/flashcards/index.html";

class TextMenuLaunchTest : public TextMenuTest {
  protected:
    void open(const std::vector<std::string>& names) {
        click(node(names));
        settle();
    }
    std::string lastLoad() const {
        for (auto it = view()->calls.rbegin(); it != view()->calls.rend(); ++it) {
            if (it->rfind("load:", 0) == 0)
                return it->substr(5);
        }
        return {};
    }
};

TEST_F(TextMenuLaunchTest, FlashcardsInAnyLetterCaseOpenTheFlashcardsPageEverythingElseTheLesson) {
    customPaths = {"Practice/FlashCards/index.html",     "Practice/flashcards/index.html",
                   "Practice/FLASHCARDS Two/index.html", "Practice/Flash Cards/index.html",
                   "Practice/Sam’s Cat/index.html",      "Songs/index.html"};
    build();
    settle();
    struct Case {
        std::vector<std::string> leaf;
        std::string url;
    };
    for (const Case& c :
         {Case{{"Practice", "FlashCards"}, FLASHCARDS_URL}, Case{{"Practice", "flashcards"}, FLASHCARDS_URL},
          Case{{"Practice", "FLASHCARDS Two"}, FLASHCARDS_URL}, Case{{"Practice", "Flash Cards"}, LESSON_URL},
          Case{{"Practice", "Sam’s Cat"}, LESSON_URL}}) {
        SCOPED_TRACE(c.leaf.back());
        open(c.leaf);
        EXPECT_EQ(lastLoad(), c.url);
        EXPECT_TRUE(log->contains("Launch(" + c.url + ")"));
        EXPECT_EQ(title(), node(c.leaf)->toString());
        menu->onBackBtnPressed();
        settle();
    }
    // The leaf's own path is not what opens.
    menu->onBackBtnPressed();
    settle();
    open({"Songs"});
    EXPECT_EQ(lastLoad(), LESSON_URL);
    EXPECT_EQ(webViews.created, 1);
}

TEST_F(TextMenuLaunchTest, EmbeddedViewIsMadeOnceWithItsHandlersAndTheCloseScriptAfterEveryLoad) {
    build();
    settle();
    open({"Level 1", "FlashCards"});
    ASSERT_NE(view(), nullptr);
    // Content debugging is on while this screen's view is made, and off for any made later.
    EXPECT_EQ(webViews.debuggingAtCreate, std::vector<bool>{true});
    EXPECT_FALSE(webViews.debugging);
    // The page covers the screen: no download panel can open behind it.
    EXPECT_FALSE(find("TextMenu/header/download")->activeSelf());
    EXPECT_NE(std::find(view()->calls.begin(), view()->calls.end(), "fileAccess:on"), view()->calls.end());
    // Framed to the page rectangle: everything below the header, scaled from the 1920 x 1080
    // canvas to the 1280 x 720 screen.
    ASSERT_TRUE(view()->frame.has_value());
    EXPECT_EQ(view()->frame->x, 0);
    EXPECT_EQ(view()->frame->y, 93);
    EXPECT_EQ(view()->frame->width, 1280);
    EXPECT_EQ(view()->frame->height, 627);
    EXPECT_TRUE(view()->visible);
    EXPECT_TRUE(view()->scripts.empty());

    view()->finish(200);
    view()->finish(404);
    ASSERT_EQ(view()->scripts.size(), 2u);
    EXPECT_NE(view()->scripts[0].find("quitbtn"), std::string::npos);
    EXPECT_NE(view()->scripts[0].find("wrenfold://close-web-view"), std::string::npos);

    // Other messages are ignored; the close message closes the page.
    view()->message("show-privacy-policy");
    EXPECT_TRUE(menu->webViewShowing);
    view()->message("close-web-view");
    EXPECT_FALSE(menu->webViewShowing);
    EXPECT_FALSE(view()->visible);
    EXPECT_EQ(title(), "Wrenfold > Level 1 > FlashCards");
    EXPECT_TRUE(backShown());
    EXPECT_TRUE(find("TextMenu/header/download")->activeSelf());

    // The next page reuses the view.
    open({"Level 1", "Readers 1-9"});
    open({"Level 1", "Readers 1-9", "Sam’s Cat"});
    EXPECT_EQ(webViews.created, 1);
    EXPECT_TRUE(view()->visible);

    // The platform's back action inside the view closes it and lets it close itself.
    ASSERT_TRUE(view()->onShouldClose);
    EXPECT_TRUE(view()->onShouldClose(*view()));
    EXPECT_TRUE(log->contains("*****webView.onShouldClose!!!"));
    EXPECT_FALSE(menu->webViewShowing);
    EXPECT_EQ(title(), "Wrenfold > Level 1 > Readers 1-9 > Sam’s Cat");
    view()->closed = true;

    // A view that closed itself is replaced by a new one, and its object goes.
    open({"Level 1", "Readers 1-9", "Dad’s Big Hat"});
    EXPECT_EQ(webViews.created, 2);
    EXPECT_EQ(webViews.live.size(), 1u);
    EXPECT_TRUE(view()->visible);
    EXPECT_EQ(find("TextMenu")->getComponentsInChildren<WebViewObject>(true).size(), 1u);

    // Back twice: the page, then the group.
    menu->onBackBtnPressed();
    menu->onBackBtnPressed();
    settle();
    EXPECT_EQ(title(), "Wrenfold > Level 1");
    EXPECT_FALSE(backShown());
}

TEST_F(TextMenuLaunchTest, OnAndroidThePageGoesToTheNativeViewWithTheScreensName) {
    facts.os = AppPlatform::Android;
    build();
    settle();
    menu->onBackBtnPressed();  // to the root level
    settle();
    open({"Songs"});
    ASSERT_EQ(native.calls.size(), 2u);
    EXPECT_EQ(native.calls[0].className, "com.tarnwell.webview.KVTWebviewFragment");
    EXPECT_EQ(native.calls[0].method, "<create>");
    EXPECT_EQ(native.calls[1].method, "startWebview");
    EXPECT_EQ(native.calls[1].args, (std::vector<std::string>{LESSON_URL, "TextMenu"}));
    EXPECT_NE(menu->androidWebView, nullptr);
    EXPECT_EQ(webViews.created, 0);
    EXPECT_FALSE(menu->webViewShowing);
    EXPECT_EQ(title(), "Wrenfold > Songs");

    // The back control is on show at the root now; back there does nothing.
    EXPECT_TRUE(backShown());
    menu->onBackBtnPressed();
    settle();
    EXPECT_EQ(menu->currentMenu, menu->rootMenuItem.get());
    EXPECT_TRUE(backShown());
    // Opening a level sets the back control by the level again.
    open({"Level 2"});
    EXPECT_FALSE(backShown());

    // A phone build without the native part falls back to the embedded view.
    native.canCreate = false;
    open({"Level 2", "FlashCards"});
    EXPECT_EQ(webViews.created, 1);
    EXPECT_TRUE(menu->webViewShowing);
    EXPECT_EQ(lastLoad(), FLASHCARDS_URL);
}

}  // namespace
}  // namespace wf::lessontest
