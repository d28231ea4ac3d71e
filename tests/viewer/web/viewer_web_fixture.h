/*
 * Runs the viewer on a real WebKit view, so that tests can load a fixture page and question it
 * with scripts. open() launches the page and waits on the log for the page-finished line; eval()
 * then sends a script and turns the GTK main loop until the answer arrives. The log is also how
 * tests see the messages a page sends, through waitLog(). Nothing in the page moves on unless the
 * main loop is pumped, so results that arrive later need pumpUntil or waitLog.
 */
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "../../shell/gtk/gtk_test_support.h"
#include "engine/log.h"
#include "shell/gtk/webkit_web_view.h"
#include "shell/gtk/webkit_web_view_platform.h"
#include "viewer/script_text.h"
#include "viewer_fixture.h"

namespace wf::viewertest {

using test::pumpFor;
using test::pumpUntil;

inline const std::filesystem::path WEB_FIXTURES =
    std::filesystem::path(WF_SOURCE_DIR) / "tests/viewer/web/fixtures";

// The viewer on the real WebKit engine in a GTK window, on fixture pages.
class ViewerWebTest : public ::testing::Test {
  protected:
    ViewerWebTest()
        : clock(std::make_shared<ManualClock>(10.0)),
          dir(temp.path()),
          prefs(dir / "prefs.sqlite"),
          engine(clock, 3) {}

    void SetUp() override {
        // The static makes GTK start once per process and keeps the result for later tests.
        static bool initialised = gtk_init_check();
        ASSERT_TRUE(initialised) << "web tests need a display (run them under xvfb-run)";
        const test::OverlayWindow w = test::presentOverlayWindow(1280, 720);
        window = w.window;
        overlay = w.overlay;
        webViews = std::make_unique<WebKitWebViewPlatform>(overlay, WEB_FIXTURES, WEB_FIXTURES);

        GameObject* screenObj = engine.createObject("home");
        screen = screenObj->addComponent<ViewerScreen>();
        screen->popup = engine.createObject("popup")->addComponent<PopupProbe>();
        screen->backdrop = engine.createObject("ViewBase");
        screen->tabs = engine.createObject("tabs");
        screen->leftMenu = engine.createObject("leftPanel");
        services.appFacts = facts;
        services.preferences = prefs;
        services.webViews = *webViews;
        screen->viewer.configure(services);
        engine.tick(1.0 / 60);
    }

    void TearDown() override {
        // screen is still null if SetUp stopped for want of a display, because GoogleTest runs
        // TearDown even then. The view is closed and the engine ticked before the window that held
        // them is destroyed.
        if (screen)
            screen->viewer.closeWebView();
        engine.tick(1.0 / 60);
        if (window)
            gtk_window_destroy(GTK_WINDOW(window));
        pumpUntil([] { return !g_main_context_pending(nullptr); }, 5.0);
    }

    // Null before the first launch and after the view has closed. eval() uses the result
    // unchecked, so it may be called only while a view is open.
    WebView* view() const {
        WebViewObject* holder = screen->viewer.webView.get();
        return holder ? holder->view() : nullptr;
    }

    // Launches a fixture page and waits until the page-finished scripts have run in it.
    void open(const std::string& page, const std::optional<std::string>& readerId) {
        screen->Launch(webViews->persistentDataUrl(page), readerId);
        // A failed ASSERT leaves open() but not the test that called it; the test goes on with the
        // failure recorded.
        ASSERT_NE(view(), nullptr);
        // Any earlier page-finished line satisfies this, so a test that loads a second page has to
        // clear the log first.
        ASSERT_TRUE(pumpUntil([&] { return log->contains(" webView.OnPageFinished("); }));
        ASSERT_EQ(eval("document.readyState"), "complete");
    }

    // The script's value as text; evaluation is in order, so earlier injected scripts have run.
    std::string eval(const std::string& script) {
        // On a timeout the failure is reported with the script's text and the result stays empty.
        std::string result;
        bool done = false;
        view()->evaluateJavaScript(script, [&](const std::string& r) {
            result = r;
            done = true;
        });
        EXPECT_TRUE(pumpUntil([&] { return done; })) << script;
        return result;
    }

    // The !! and String() reduce any value to true or false: an element gives "true", null or
    // undefined "false".
    bool evalTrue(const std::string& script) { return eval("String(!!(" + script + "))") == "true"; }

    // Waits for a log line holding `text`.
    bool waitLog(const std::string& text) {
        return pumpUntil([&] { return log->contains(text); });
    }

    // The order of the members matters: dir needs temp, and prefs needs dir. Destruction runs
    // backwards, so the engine and its components go before the services, preferences and web
    // views they were given.
    std::shared_ptr<ManualClock> clock;
    test::TempDir temp;
    std::filesystem::path dir;
    SqlitePreferences prefs;
    TestAppFacts facts;
    AppConfig config;
    AppServices services{config};
    GtkWidget* window = nullptr;
    GtkOverlay* overlay = nullptr;
    std::unique_ptr<WebKitWebViewPlatform> webViews;
    ScopedMemoryLog log;
    Engine engine;
    ViewerScreen* screen = nullptr;
};

}  // namespace wf::viewertest
