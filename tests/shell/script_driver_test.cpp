/*
 * Runs automation scripts against the demo scene in a headless engine and checks the result
 * through the log, the scene objects, the exit status and the failure text. The fixture's run()
 * parses a script, gives a new driver hooks for screenshots and web views, then takes a driver
 * step and a loop frame in turn until the driver has finished. Engine, log, scene and web views
 * belong to the fixture, so a second run() in one test sees what the first left behind. Time comes
 * from a manual clock, so time limits can be checked as frame counts. The last test builds its own
 * driver, because it needs a screenshot hook that fails on purpose.
 */
#include <cairo.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "../platform/guarded_wait.h"
#include "../platform/temp_dir.h"
#include "engine/components.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input/pointer_input.h"
#include "engine/log.h"
#include "shell/app/demo_scene.h"
#include "shell/automation/scene_path.h"
#include "shell/automation/script_driver.h"
#include "shell/headless/headless_loop.h"
#include "shell/headless/logging_web_view.h"
#include "shell/render/renderer.h"
#include "shell/render/screenshot.h"

namespace wf::test {
namespace {

class ScriptDriverTest : public ::testing::Test {
  protected:
    // The order of these members matters: later ones are built from earlier ones (engine from
    // clock, input and webViews from engine), and destruction runs backwards, so the driver goes
    // before the engine and input it was given.
    TempDir dir;
    ScopedMemoryLog log;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Renderer renderer;
    Engine engine{clock, 1};
    PointerInput input{engine};
    LoggingWebViewPlatform webViews{engine, dir.path(), dir.path()};
    HeadlessLoop loop{engine, *clock};
    std::unique_ptr<ScriptDriver> driver;
    // Loop frames run by the latest run(). The step that finishes the script returns before a
    // frame, so it is not counted, and a script that ends in its first step leaves 0 here.
    int frames = 0;

    ScriptDriverTest() {
        engine.setTextMeasurer(renderer.textMeasurer());
        buildDemoScene(engine, 12);
    }

    // Runs the script to its end; a guard on the frame count fails a run that never ends.
    void run(const std::string& script, int maxFrames = 2000) {
        // This function returns void because ASSERT_TRUE and FAIL need that. They leave only
        // run(), not the test that called it.
        const Result<std::vector<ScriptCommand>> parsed = parseScript(script);
        ASSERT_TRUE(parsed) << parsed.error();
        ScriptDriver::Hooks hooks;
        // The picture is drawn off screen at 640 by 360; the PNG checks on width, height and pixel
        // position depend on these same numbers.
        hooks.screenshot = [this](const std::filesystem::path& file) {
            return writeScreenshot(renderer, engine, 640, 360, file);
        };
        hooks.webViewMessage = [this](const std::string& url) { return webViews.deliverMessageUrl(url); };
        hooks.webViewBack = [this] { return webViews.backInOpenView(); };
        driver = std::make_unique<ScriptDriver>(engine, input, *parsed, std::move(hooks));
        for (frames = 0; frames < maxFrames; ++frames) {
            driver->step();
            if (driver->finished())
                return;
            loop.frame();
        }
        FAIL() << "the script did not finish within " << maxFrames << " frames";
    }

    // Gives null when the path leads nowhere. The tests use the result without a check, so they
    // may ask only for paths the demo scene holds.
    GameObject* find(const std::string& path) { return findByPath(engine.root(), path).valueOr(nullptr); }
    std::string status() { return find("Demo/Status")->getComponent<Text>()->text; }
};

TEST_F(ScriptDriverTest, TapsAButtonTypesIntoAFieldAndTakesAScreenshot) {
    const auto shot = dir / "shots/demo.png";
    // The typed text holds a backslash and a "b", which act as a backspace: "Anx" loses its "x"
    // and "na" makes it "Anna". The tap after quit names no object, so an exit status of 0 also
    // shows that nothing after quit was run.
    run("tap Demo/Buttons/Hello\n"
        "wait-log \"Demo: pressed Hello\" 1\n"
        "type Demo/NameField Anx\\bna\n"
        "wait 0.25\n"
        "screenshot " +
        shot.string() +
        "\n"
        "dump-scene " +
        (dir / "scene.txt").string() +
        "\n"
        "quit\n"
        "tap Demo/Nowhere\n");
    ASSERT_TRUE(driver->finished());
    EXPECT_EQ(driver->exitStatus(), 0) << driver->failure();
    EXPECT_EQ(log->count("Demo: pressed Hello"), 1u);
    EXPECT_EQ(find("Demo/NameField")->getComponent<InputField>()->text(), "Anna");
    EXPECT_EQ(status(), "Hello, Anna!");
    // The wait counts frame time: 0.25 s at 1/60 s is 15 frames (plus the commands' own frames).
    EXPECT_GE(frames, 15);
    EXPECT_LT(frames, 25);

    cairo_surface_t* png = cairo_image_surface_create_from_png(shot.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), 640);
    EXPECT_EQ(cairo_image_surface_get_height(png), 360);
    // Near the right end of the white name field, right of any text.
    const CanvasFit fit = CanvasFit::fit(engine.canvasSize(), 640, 360);
    // With the rect in the dump below, (1160, 746, 700, 124), the far corner is (1860, 870), so
    // the point is (1840, 810): 20 in from the right end and about half way up the field. The fit
    // turns it into a pixel of the smaller picture.
    const Vec2 p = fit.toWindow(find("Demo/NameField")->canvasRect().max() - Vec2{20, 60});
    // Cairo asks for a flush before the pixels are read directly.
    cairo_surface_flush(png);
    const auto* data = cairo_image_surface_get_data(png);
    // Rows may be padded, so the row is found by the stride and not by width times 4. A pixel here
    // is one 32-bit word.
    const uint32_t px = *reinterpret_cast<const uint32_t*>(
        data + static_cast<int>(p.y) * cairo_image_surface_get_stride(png) + static_cast<int>(p.x) * 4);
    // The mask drops the top byte, which holds alpha or nothing, and leaves red, green and blue.
    EXPECT_EQ(px & 0xFFFFFF, 0xFFFFFFu);
    cairo_surface_destroy(png);

    std::ifstream dump(dir / "scene.txt");
    const std::string text{std::istreambuf_iterator<char>(dump), std::istreambuf_iterator<char>()};
    // The line pins the layout of the demo scene as well as the text and the focus left by typing,
    // so a change to that layout must be made here too.
    EXPECT_NE(
        text.find("    NameField #3 [active] rect=(1160, 746, 700, 124) image field=\"Anna\" focused\n"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("Cover12 #11 [active]"), std::string::npos);
}

TEST_F(ScriptDriverTest, MissingPathStopsTheRunWithAClearMessage) {
    // The first tap works and logs one line, so the count of 1 below shows both that it ran and
    // that the third command did not.
    run("tap Demo/Buttons/Play\n"
        "tap Demo/Buttons/Stop\n"
        "tap Demo/Buttons/Hello\n");
    EXPECT_EQ(driver->exitStatus(), 1);
    EXPECT_EQ(driver->failure(),
              "automation: line 2: tap: no object at \"Demo/Buttons/Stop\": no child \"Stop\" under "
              "\"Demo/Buttons\" (children: \"Play\", \"Hello\", \"Clear\")");
    EXPECT_TRUE(log->contains(driver->failure()));
    EXPECT_EQ(log->count("Demo: pressed"), 1u) << "commands after the failure do not run";
}

TEST_F(ScriptDriverTest, WaitLogTimesOutInFrameTime) {
    run("wait-log \"never logged\" 0.5\n");
    EXPECT_EQ(driver->exitStatus(), 1);
    EXPECT_EQ(driver->failure(),
              "automation: line 1: wait-log: no log line containing \"never logged\" within 0.5 s");
    // Half a second at 1/60 s a frame is 30 frames; the margin of 1 allows for the step that
    // starts or ends the wait.
    EXPECT_NEAR(frames, 30, 1);
}

TEST_F(ScriptDriverTest, WaitLogSeesLinesLoggedBeforeItAndConsumesThem) {
    run("tap Demo/Buttons/Play\n"
        "wait 0.1\n"
        "wait-log pressed Play 0.1\n"
        "wait-log pressed Play 0.1\n");
    EXPECT_EQ(driver->exitStatus(), 1) << "the one line satisfies only the first wait";
    EXPECT_NE(driver->failure().find("line 4"), std::string::npos);
}

TEST_F(ScriptDriverTest, CoveredOrInactiveTargetsFail) {
    // Made after the demo scene and stretched over its parent, the veil lies above the buttons. It
    // is half transparent, yet it still counts as covering them.
    GameObject* veil = engine.createObject("Veil");
    veil->rect().stretchToParent();
    veil->addComponent<Image>()->color = Color{0, 0, 0, 0.5f};
    run("tap Demo/Buttons/Play\n");
    EXPECT_EQ(driver->failure(), "automation: line 1: tap: \"Demo/Buttons/Play\" is covered by \"Veil\"");
    EXPECT_FALSE(log->contains("Demo: pressed"));

    // With the veil off, only the parent's state can stop the tap: Play itself was not switched
    // off, but an object under an inactive parent is not active either.
    veil->setActive(false);
    find("Demo/Buttons")->setActive(false);
    run("tap Demo/Buttons/Play\n");
    EXPECT_EQ(driver->failure(), "automation: line 1: tap: \"Demo/Buttons/Play\" is not active");
}

TEST_F(ScriptDriverTest, ATapReachesOnlyWhatTheCanvasAndItsScrollViewShow) {
    // A list that scrolls up and down, its second item below the view's bottom edge, and a button
    // beyond the canvas's right edge.
    GameObject* list = engine.createObject("List");
    list->rect().centreIn({400, 200});
    list->addComponent<Image>();
    list->addComponent<RectMask>();
    GameObject* content = list->createChild("Content");
    content->rect().anchorMin = content->rect().anchorMax = content->rect().pivot = {0, 1};
    // The content is 600 high in a view of 200, which leaves 400 to scroll: just enough to bring
    // the item at -500 up to -100.
    content->rect().size = {400, 600};
    for (const auto& [name, y] : {std::pair{"Near", -100.f}, std::pair{"Far", -500.f}}) {
        GameObject* item = content->createChild(name);
        item->rect().anchorMin = item->rect().anchorMax = {0, 1};
        item->rect().size = {200, 100};
        // Measured from the content's top left corner with y going up, so -100 lies inside the 200
        // high view and -500 far below it.
        item->rect().anchoredPosition = {200, y};
        item->addComponent<Image>();
        item->addComponent<Button>()->onClick = [name](GameObject*) {
            Log::info(std::string("pressed ") + name);
        };
    }
    auto* scroll = list->addComponent<ScrollRect>();
    scroll->content = content;
    scroll->horizontal = false;
    GameObject* beyond = engine.createObject("Beyond");
    beyond->rect().centreIn({100, 100}, {1100, 0});
    beyond->addComponent<Button>()->onClick = [](GameObject*) {};
    loop.frame();

    run("tap List/Content/Far\n");
    EXPECT_EQ(driver->failure(),
              "automation: line 1: tap: \"List/Content/Far\" lies outside the viewport of the scroll view "
              "\"List\"");
    run("tap Beyond\n");
    EXPECT_EQ(driver->failure(), "automation: line 1: tap: \"Beyond\" lies outside the canvas");
    // The text ends in a blank, so it matches the line of either list button; neither may have
    // been pressed by a tap that was refused.
    EXPECT_FALSE(log->contains("pressed "));

    // Wheeled down by the distance between the two, the far one sits where the near one was.
    run("scroll List 400\ntap List/Content/Far\nwait 0.1\n");
    EXPECT_TRUE(driver->failure().empty()) << driver->failure();
    EXPECT_TRUE(log->contains("pressed Far"));
    // The scroll of 400 moved this item from -100 to 300, above the view's top edge, so now it is
    // the one out of reach.
    run("tap List/Content/Near\n");
    EXPECT_THAT(driver->failure(), ::testing::HasSubstr("lies outside the viewport"));
}

TEST_F(ScriptDriverTest, WebViewMessageReachesTheOpenView) {
    auto view = webViews.create();
    // The message comes from the page the view shows, one of the app's.
    view->load(webViews.persistentDataUrl("page.html"), false, {});
    WebViewMessage got;
    view->onMessageReceived = [&](WebView&, const WebViewMessage& m) { got = m; };
    // The part after the scheme becomes the message's path, and "%2F" in the argument is decoded,
    // so the view gets "cards/1.html".
    run("webview-message wrenfold://open-local-resource?file=cards%2F1.html\nquit\n");
    EXPECT_EQ(driver->exitStatus(), 0) << driver->failure();
    EXPECT_EQ(got.Path, "open-local-resource");
    EXPECT_EQ(got.Args["file"], "cards/1.html");

    // Destroying the only view leaves none open, so the next message has nowhere to go and the run
    // fails.
    view.reset();
    run("webview-message wrenfold://close-web-view\n");
    EXPECT_EQ(driver->failure(), "automation: line 1: webview-message: no web view is open");

    // Headless views have no page, so a click inside one ends the run instead of passing silently.
    run("webview-click #quitbtn\n");
    EXPECT_EQ(driver->failure(),
              "automation: line 1: webview-click: this run has no page to click in (it needs the window)");
}

TEST_F(ScriptDriverTest, WebViewBackAsksTheOpenViewAndClosesItWhenAllowed) {
    auto view = webViews.create();
    int asked = 0;
    bool allow = false;
    // The answer is read from a variable at the time of asking, so the same view can refuse in the
    // first run and agree in the second.
    view->onShouldClose = [&](WebView&) {
        ++asked;
        return allow;
    };
    run("webview-back\nquit\n");
    // A view that refuses to close is not an error: the command has done its work by asking.
    EXPECT_EQ(driver->exitStatus(), 0) << driver->failure();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(view->isClosed()) << "the page's owner said no";

    allow = true;
    run("webview-back\nquit\n");
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(view->isClosed());
    EXPECT_TRUE(log->contains("automation: webview-back"));

    // The view object still exists here, but once closed it no longer counts as open.
    run("webview-back\n");
    EXPECT_EQ(driver->failure(), "automation: line 1: webview-back: no web view is open");
}

// A window between a change and its next drawn frame has nothing to give; the screenshot waits for
// a drawn frame instead of ending the run, and still ends a run whose window never draws.
TEST_F(ScriptDriverTest, ScreenshotWaitsForADrawnFrameWithATimeLimit) {
    // With 2 the third ask succeeds; with 1000000 no ask succeeds before the time limit is
    // reached.
    for (const int notDrawn : {2, 1000000}) {
        SCOPED_TRACE(notDrawn);
        int asked = 0;
        ScriptDriver::Hooks hooks;
        // The error kind NotYet is what makes the driver ask again at the next frame. With
        // notDrawn at 2, asks 1 and 2 return it and ask 3 returns success, hence the expected
        // count of 3.
        hooks.screenshot = [&](const std::filesystem::path&) {
            return ++asked <= notDrawn ? Result<>(Error{"the window drew nothing", ErrorKind::NotYet})
                                       : Result<>();
        };
        ScriptDriver d(engine, input, parseScript("screenshot a.png\nquit\n").valueOr({}), std::move(hooks));
        ASSERT_TRUE(test::waitFor(
            "the driver's end", [&] { return d.finished(); },
            [&] {
                d.step();
                loop.frame();
            }));
        if (notDrawn == 2) {
            EXPECT_EQ(d.exitStatus(), 0) << d.failure();
            EXPECT_EQ(asked, 3) << "asked again at each of the next frames";
            EXPECT_TRUE(log->contains("automation: screenshot a.png"));
        } else {
            EXPECT_EQ(d.failure(), "automation: line 1: screenshot: the window drew nothing within 5 s");
            // 1/60 s frames: five seconds of them, and the first ask.
            EXPECT_NEAR(asked, 301, 2);
        }
    }
}

}  // namespace
}  // namespace wf::test
