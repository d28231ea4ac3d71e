// The text menu's close controls in the real WebKit engine, on the built-in sample pages: the
// quit button added once (or the page's own kept), its close picture found beside the page, and
// both it and the home button closing the view.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../platform/temp_dir.h"
#include "engine/button.h"
#include "engine/game_object.h"
#include "lesson_web_fixture.h"
#include "lessons/ui_text_buttons_menu.h"
#include "scenes/text_menu_scene.h"

namespace wf::lessontest {
namespace {

using test::pumpUntil;

const std::filesystem::path ASSETS = std::filesystem::path(WF_BINARY_DIR) / "sample/assets";

class CloseControlWebTest : public LessonWebTest {
  protected:
    void SetUp() override {
        present(data.path(), ASSETS);
        menu = screen(buildTextMenuScene(engine, services));
    }

    WebView* view() const {
        WebViewObject* holder = menu->webView.get();
        return holder ? holder->view() : nullptr;
    }

    std::string eval(const std::string& script) { return LessonWebTest::eval(view(), script); }

    // Opens a sample page and waits until the close script has taken over its quit button.
    void open(const std::string& page) {
        // A mark on the page shown now, so that the wait below is for the new load.
        if (view())
            eval("window.earlierLoad = true");
        menu->Launch(webViews->assetUrl(page));
        ASSERT_NE(view(), nullptr);
        ASSERT_TRUE(pumpUntil([&] {
            return eval(
                       "(function(){var q = document.getElementById('quitbtn');"
                       "return String(!window.earlierLoad && document.readyState === 'complete' && "
                       "location.href.endsWith(" +
                       std::string("'") + page +
                       "') && !!q && String(q.onclick).indexOf('close-web-view') >= 0);})()") == "true";
        })) << page;
    }

    test::TempDir data;
    UITextButtonsMenu* menu = nullptr;
};

TEST_F(CloseControlWebTest, FlashcardsPageGetsOneQuitButtonWithItsPictureAndItClosesTheView) {
    const std::string page = UITextButtonsMenu::FLASHCARDS_PAGE;
    open(page);
    EXPECT_EQ(eval("String(document.querySelectorAll('#quitbtn').length)"), "1");
    EXPECT_EQ(
        eval("(function(){var s = document.getElementById('quitbtn').style; return [s.backgroundImage, "
             "s.backgroundSize, s.display, s.width, s.height, s.position, s.top, s.right].join(' ');})()"),
        "url(\"../../images/close.png\") contain block 60px 60px absolute 1% 1%");
    EXPECT_EQ(eval("document.getElementById('quitbtn').parentNode.tagName"), "BODY");
    // The picture two folders up from the page is there.
    eval(
        "(function(){var url = getComputedStyle(document.getElementById('quitbtn')).backgroundImage"
        ".slice(5, -2); var img = new Image(); img.onload = function(){ window.closeWidth = "
        "img.naturalWidth; };"
        "img.onerror = function(){ window.closeWidth = -1; }; img.src = url;})()");
    ASSERT_TRUE(pumpUntil([&] { return eval("String(window.closeWidth !== undefined)") == "true"; }));
    EXPECT_GT(std::stoi(eval("String(window.closeWidth)")), 0);

    // Every load runs the script again, and still one quit button.
    open(page);
    EXPECT_EQ(eval("String(document.querySelectorAll('#quitbtn').length)"), "1");
    ASSERT_TRUE(menu->webViewShowing);
    eval("document.getElementById('quitbtn').click()");
    ASSERT_TRUE(pumpUntil([&] { return !menu->webViewShowing; }));
    EXPECT_TRUE(menu->m_backBtn->gameObject()->activeSelf());
}

TEST_F(CloseControlWebTest, LessonPageKeepsItsOwnQuitButtonAndItsHomeButtonCloses) {
    const std::string page = UITextButtonsMenu::LESSON_PAGE;
    open(page);
    EXPECT_EQ(eval("String(document.querySelectorAll('#quitbtn').length)"), "1");
    // The page's own handler would go back to its first page; the click sends the close message.
    EXPECT_EQ(eval("(function(){document.getElementById('nextbtn').click();"
                   "document.getElementById('homebtn').click();"
                   "return String(document.querySelectorAll('.page')[1].classList.contains('shown'));})()"),
              "true");
    ASSERT_TRUE(pumpUntil([&] { return !menu->webViewShowing; }));

    open(page);
    eval("document.getElementById('quitbtn').click()");
    ASSERT_TRUE(pumpUntil([&] { return !menu->webViewShowing; }));
}

}  // namespace
}  // namespace wf::lessontest
