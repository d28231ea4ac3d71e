#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../shell/gtk/gtk_test_support.h"
#include "engine/behaviour.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"
#include "services/app_services.h"
#include "shell/gtk/webkit_web_view_platform.h"
#include "viewer/viewer_fixture.h"

namespace wf::lessontest {

// The lesson screens over the real WebKit engine: a window whose overlay holds the web views, the
// services a screen is built on, and an engine on a manual clock.
class LessonWebTest : public ::testing::Test {
  protected:
    // Presents the window with web views whose pages lie under `dataRoot` and `assetsRoot`.
    void present(const std::filesystem::path& dataRoot, const std::filesystem::path& assetsRoot) {
        static bool initialised = gtk_init_check();
        ASSERT_TRUE(initialised) << "web tests need a display (run them under xvfb-run)";
        const test::OverlayWindow w = test::presentOverlayWindow(1280, 720);
        window = w.window;
        webViews = std::make_unique<WebKitWebViewPlatform>(w.overlay, dataRoot, assetsRoot);
        services.appFacts = facts;
        services.webViews = *webViews;
        services.dataRoot = dataRoot.string();
        services.assetsRoot = assetsRoot.string();
    }
    // A screen built on the services, destroyed before the window goes.
    template <typename Screen>
    Screen* screen(Screen* built) {
        screens.push_back(built->gameObject());
        engine.tick(1.0 / 60);
        return built;
    }

    void TearDown() override {
        for (GameObject* obj : screens)
            engine.destroy(obj);
        engine.tick(1.0 / 60);
        if (window)
            gtk_window_destroy(GTK_WINDOW(window));
        test::pumpUntil([] { return !g_main_context_pending(nullptr); }, 5.0);
    }

    // The script's result, waited for.
    std::string eval(WebView* view, const std::string& script) {
        std::string result;
        bool done = false;
        view->evaluateJavaScript(script, [&](const std::string& r) {
            result = r;
            done = true;
        });
        EXPECT_TRUE(test::pumpUntil([&] { return done; })) << script;
        return result;
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(5.0);
    viewertest::TestAppFacts facts;
    AppConfig config;
    AppServices services{config};
    GtkWidget* window = nullptr;
    std::unique_ptr<WebKitWebViewPlatform> webViews;
    ScopedMemoryLog log;
    Engine engine{clock, 5};
    std::vector<GameObject*> screens;
};

}  // namespace wf::lessontest
