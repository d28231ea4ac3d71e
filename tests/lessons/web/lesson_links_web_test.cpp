// Links and messages of the pages both lesson screens open, in the real WebKit engine: a lesson
// page keeps to its own lesson's folder as a reader's page keeps to its reader's, the rest of the
// data folder (another package's pages, the catalogue) going through the way out or nowhere;
// the text menu's pages keep to the built-in assets.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../../platform/temp_dir.h"
#include "engine/button.h"
#include "engine/game_object.h"
#include "engine/text.h"
#include "lesson_web_fixture.h"
#include "lessons/main_o.h"
#include "lessons/ui_text_buttons_menu.h"
#include "scenes/lessons_scene.h"
#include "scenes/text_menu_scene.h"
#include "viewer/web_view_object.h"

namespace wf::lessontest {
namespace {

namespace fs = std::filesystem;
using test::pumpUntil;

class LessonLinksWebTest : public LessonWebTest {
  protected:
    void SetUp() override {
        test::writeFile(data / "Lesson A/page.html",
                        "<html><body><p id='where'>A</p>"
                        "<a id='own' href='level_1/next.html'>next</a>"
                        "<a id='neighbour' href='../Lesson%20B/page.html'>another package</a>"
                        "<a id='catalogue' href='../Manifest.json'>catalogue</a>"
                        "<a id='built-in' href='file://" +
                            (assets / "RovazovOdodud/index.html").string() +
                            "'>built-in</a>"
                            "</body></html>");
        test::writeFile(data / "Lesson A/level_1/next.html",
                        "<html><body><p id='where'>next</p></body></html>");
        test::writeFile(
            data / "Lesson A/runaway.html",
            "<html><body><script>location.href='../Lesson%20B/page.html';</script></body></html>");
        test::writeFile(
            data / "Lesson A/sender.html",
            "<html><body><script>location.href='wrenfold://close-web-view';</script></body></html>");
        test::writeFile(data / "Lesson B/page.html", "<html><body><p id='where'>B</p></body></html>");
        test::writeFile(data / "Manifest.json", "{}");
        // Lesson A's page at the top of the data folder, beside its folder.
        test::writeFile(data / "welcome.html",
                        "<html><body><p id='where'>welcome</p><a id='in' href='Lesson%20A/page.html'>in</a>"
                        "</body></html>");
        test::writeFile(data / "A_index.txt", "Lesson A/page.html\nwelcome.html\n");
        test::writeFile(assets / "RovazovOdodud/index.html",
                        "<html><body><p id='where'>built-in</p>"
                        "<a id='lesson' href='file://" +
                            (data / "Lesson A/page.html").string() +
                            "'>a downloaded lesson</a></body></html>");

        present(data, assets);
    }

    WebView* view(const Ref<WebViewObject>& holder) const { return holder ? holder->view() : nullptr; }

    // Waits until the view shows the page whose 'where' paragraph reads `where`.
    bool shows(WebView* v, const std::string& where) {
        return pumpUntil([&] {
            return eval(v,
                        "(function(){var p = document.getElementById('where');"
                        "return document.readyState === 'complete' && p ? p.textContent : '';})()") == where;
        });
    }
    // Frames of the screens until `done` holds, within a guard.
    bool framesUntil(const std::function<bool()>& done) {
        return pumpUntil([&] {
            clock->advance(1.0 / 60);
            engine.tick(1.0 / 60);
            return done();
        });
    }
    std::string popupBody() const {
        GameObject* body = engine.root()->findChild("Lessons/Popup/overlay/panel/body");
        GameObject* overlay = engine.root()->findChild("Lessons/Popup/overlay");
        if (!overlay || !overlay->activeInHierarchy() || !body)
            return "";
        return body->getComponent<Text>()->text;
    }

    test::TempDir temp;
    const fs::path data = temp.path() / "data";
    const fs::path assets = temp.path() / "assets";
    MainO* lessons = nullptr;
    UITextButtonsMenu* menu = nullptr;
};

TEST_F(LessonLinksWebTest, ALessonPageOpensItsOwnLessonAndAsksBeforeAnyOtherFileOfTheDataFolder) {
    lessons = screen(buildLessonsScene(engine, services));
    lessons->Launch("Lesson A/page.html", true);
    WebView* page = view(lessons->webView);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(shows(page, "A"));

    for (const char* link : {"neighbour", "catalogue", "built-in"}) {
        SCOPED_TRACE(link);
        eval(page, std::string("document.getElementById('") + link + "').click()");
        ASSERT_TRUE(framesUntil([&] { return !popupBody().empty(); })) << "the way out's question";
        EXPECT_NE(popupBody().find("Will you like to open this page outside the app?"), std::string::npos);
        engine.root()
            ->findChild("Lessons/Popup/overlay/panel/buttons/cancel")
            ->getComponent<Button>()
            ->click();
        ASSERT_TRUE(framesUntil([&] { return popupBody().empty(); }));
        EXPECT_TRUE(shows(page, "A")) << "the lesson page stays";
    }
    EXPECT_TRUE(facts.opened.empty());

    // A page that sends itself to another package on its own is stopped without a question.
    lessons->Launch("Lesson A/runaway.html", true);
    ASSERT_TRUE(pumpUntil([&] { return log->contains("webview navigation refused: "); }));
    EXPECT_NE(log->text().find("Lesson%20B/page.html"), std::string::npos) << log->text();

    lessons->Launch("Lesson A/page.html", true);
    ASSERT_TRUE(shows(page, "A"));
    eval(page, "document.getElementById('own').click()");
    EXPECT_TRUE(shows(page, "next")) << "its own lesson's pages open in the view";

    // From its page list, a page at the top of the data folder reaches the lesson's folder too.
    lessons->openLesson("A");
    lessons->Launch("welcome.html", true);
    ASSERT_TRUE(shows(page, "welcome"));
    eval(page, "document.getElementById('in').click()");
    EXPECT_TRUE(shows(page, "A"));
    EXPECT_TRUE(popupBody().empty());
}

TEST_F(LessonLinksWebTest, TheTextMenusPageKeepsToTheBuiltInPages) {
    menu = screen(buildTextMenuScene(engine, services));
    menu->Launch(webViews->assetUrl(UITextButtonsMenu::LESSON_PAGE));
    WebView* page = view(menu->webView);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(shows(page, "built-in"));
    eval(page, "document.getElementById('lesson').click()");
    ASSERT_TRUE(pumpUntil([&] { return log->contains("the link stays closed: "); }));
    EXPECT_TRUE(shows(page, "built-in"));

    // A downloaded page the screen is made to load speaks for nothing: its close message is dropped.
    menu->Launch("file://" + (data / "Lesson A/sender.html").string());
    ASSERT_TRUE(pumpUntil([&] { return log->contains("webview message dropped: "); }));
    EXPECT_TRUE(menu->webViewShowing);
}

}  // namespace
}  // namespace wf::lessontest
