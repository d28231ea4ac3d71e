// The window's web views load the WebKit module when a view is first wanted. When it cannot be
// loaded, the app is told there are no web views, once, and everything else goes on.

#include "shell/gtk/lazy_web_views.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../../platform/guarded_wait.h"
#include "engine/log.h"

namespace wf {
namespace {

TEST(LazyWebViewsTest, AModuleThatCannotBeLoadedGivesNoViewsAndSaysWhyOnce) {
    const struct {
        const char* name;
        std::filesystem::path module;
        std::string logged;
    } cases[] = {
        {"no such file", "/nonexistent/wrenfold-webkit.so",
         "Web view: cannot load /nonexistent/wrenfold-webkit.so"},
        // Any library of the system that is not ours: it opens, but has no entry point.
        {"not the module", "libm.so.6", "Web view: no entry point wf_make_desktop_web_views"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedMemoryLog log;
        LazyWebViews views(c.module, DesktopWebViewsSetup{nullptr, "/data", "/assets", {}});
        EXPECT_FALSE(views.isLoaded());
        views.setWebContentsDebuggingEnabled(true);
        EXPECT_FALSE(views.isLoaded()) << "a switch alone loads nothing";
        // Page URLs need no module.
        EXPECT_EQ(views.persistentDataUrl("Level 1/Reader/index.html"),
                  "file:///data/Level 1/Reader/index.html");
        EXPECT_EQ(views.assetUrl("lessons/a.html"), "file:///assets/lessons/a.html");
        EXPECT_FALSE(log->contains("Web view: "));

        EXPECT_FALSE(views.isWebViewSupported());
        EXPECT_EQ(views.create(), nullptr);
        EXPECT_EQ(views.create(), nullptr);
        EXPECT_EQ(log->count("Web view: "), 1u) << log->text();
        EXPECT_TRUE(log->contains(c.logged)) << log->text();
        EXPECT_FALSE(views.isLoaded());

        views.refreshFrames();
        for (const Result<>& r : {views.deliverMessageUrl("wrenfold://close-web-view"),
                                  views.clickInOpenView("#a"), views.backInOpenView()})
            EXPECT_EQ(r.error(), "no web view is open");
    }
}

// The warm-up opens the module on a thread of its own and tells of a failure at a later frame,
// once; a view asked for while it opens waits for that opening rather than starting another.
TEST(LazyWebViewsTest, TheWarmUpOpensTheModuleAwayFromTheFrameAndAViewAskedMeanwhileWaitsForIt) {
    const std::filesystem::path missing = "/nonexistent/wrenfold-webkit.so";
    {
        ScopedMemoryLog log;
        LazyWebViews views(missing, DesktopWebViewsSetup{nullptr, "/data", "/assets", {}});
        EXPECT_FALSE(views.warmUp());
        EXPECT_FALSE(log->contains("Web view: ")) << "the first frame of the warm-up only starts the opening";
        ASSERT_TRUE(test::waitFor(
            "the warm-up's end", [&] { return views.warmUp(); },
            [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }));
        EXPECT_EQ(log->count("Web view: "), 1u) << log->text();
        EXPECT_TRUE(log->contains("Web view: cannot load " + missing.string())) << log->text();
        EXPECT_EQ(views.create(), nullptr);
        EXPECT_EQ(log->count("Web view: "), 1u) << log->text();
    }
    {
        ScopedMemoryLog log;
        LazyWebViews views(missing, DesktopWebViewsSetup{nullptr, "/data", "/assets", {}});
        EXPECT_FALSE(views.warmUp());
        EXPECT_EQ(views.create(), nullptr);
        EXPECT_EQ(log->count("Web view: "), 1u) << log->text();
        EXPECT_TRUE(views.warmUp());
        EXPECT_EQ(log->count("Web view: "), 1u) << log->text();
    }
}

}  // namespace
}  // namespace wf
