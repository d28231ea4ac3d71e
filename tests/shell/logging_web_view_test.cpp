/*
 * Drives the headless web view platform against a real temporary folder and checks the events, log
 * lines and app messages that come out. A load only queues its outcome: the finished or error
 * callback runs in the next engine.tick, so the load tests load, tick and then compare the
 * collected events. Messages take no tick: deliverMessageUrl calls the handler of the newest view
 * still open before it returns.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "../platform/temp_dir.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "shell/headless/logging_web_view.h"

namespace wf::test {
namespace {

class LoggingWebViewTest : public ::testing::Test {
  protected:
    // The platform is built from dir and engine, so both must stay declared above it. Members are
    // destroyed in reverse order, so the platform goes before the engine it refers to.
    TempDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Engine engine{clock, 1};
    LoggingWebViewPlatform platform{engine, dir.path(), dir.path() / "assets"};
    ScopedMemoryLog log;
};

TEST_F(LoggingWebViewTest, LoadReportsFinishedOrErrorAtTheNextFrame) {
    std::ofstream(dir / "page.html") << "<html></html>";
    auto view = platform.create();
    std::vector<std::string> events;
    view->onPageFinished = [&](WebView&, int status, const std::string& url) {
        events.push_back("finished " + std::to_string(status) + " " + url);
    };
    view->onPageErrorReceived = [&](WebView&, int, const std::string&) { events.push_back("error"); };

    const std::string good = platform.persistentDataUrl("page.html");
    EXPECT_EQ(good, "file://" + (dir.path() / "page.html").string());
    view->load(good);
    // Both loads are queued before the single tick, which must then report them in call order.
    // This page was never written, so its load has to end in an error.
    view->load(platform.persistentDataUrl("missing.html"));
    EXPECT_TRUE(events.empty());
    engine.tick(1.0 / 60);
    EXPECT_EQ(events, (std::vector<std::string>{"finished 200 " + good, "error"}));
    EXPECT_TRUE(log->contains("WebView #1: load " + good));
}

// Reader folders are named after readers: blanks, "#", "%" and letters beyond ASCII must all reach
// the file, the way the app builds the URL ("file://" + the path, nothing escaped).
TEST_F(LoggingWebViewTest, PagesInFoldersWithAnyNameAreFound) {
    // Each name breaks a different shortcut: cutting the URL at "#" or "?" would look for "Level
    // 1/Why", and decoding "%20" would look for a folder with a blank in its place.
    const std::vector<std::string> folders = {"Level 1/Sam Sat", "Level 1/No. 1 #2", "Level 1/100% Fun",
                                              "Level 1/Caf\xC3\xA9 %20 Day", "Level 1/Why?"};
    auto view = platform.create();
    std::vector<std::string> events;
    view->onPageFinished = [&](WebView&, int, const std::string& url) {
        events.push_back("finished " + url);
    };
    view->onPageErrorReceived = [&](WebView&, int, const std::string&) { events.push_back("error"); };
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        writeFile(dir / (folder + "/index.html"), "<html></html>");
        events.clear();
        const std::string url = "file://" + (dir / folder).string() + "/index.html";
        EXPECT_EQ(platform.persistentDataUrl(folder + "/index.html"), url);
        view->load(url, false, {});
        // A missing page in the same folder must still fail, so a loader that reports success for
        // whatever it is given can't pass.
        view->load("file://" + (dir / folder).string() + "/missing.html", false, {});
        engine.tick(1.0 / 60);
        EXPECT_EQ(events, (std::vector<std::string>{"finished " + url, "error"}));
    }
}

TEST_F(LoggingWebViewTest, EventsOfADestroyedViewAreDropped) {
    auto view = platform.create();
    bool called = false;
    view->onPageFinished = [&](WebView&, int, const std::string&) { called = true; };
    view->load("https://example.invalid/");
    view->evaluateJavaScript("secret()", [&](const std::string&) { called = true; });
    // The view dies between the load and the tick that would report it, so a callback still queued
    // for it must be dropped, not run.
    view.reset();
    engine.tick(1.0 / 60);
    EXPECT_FALSE(called);
    EXPECT_EQ(platform.openView(), nullptr);
    // The script's text must not reach the log, even though loads are logged with their URL.
    EXPECT_FALSE(log->contains("secret"));
}

TEST_F(LoggingWebViewTest, MessagesGoToTheNewestOpenView) {
    EXPECT_EQ(platform.deliverMessageUrl("wrenfold://close-web-view").error(), "no web view is open");
    auto first = platform.create();
    auto second = platform.create();
    std::vector<std::string> got;
    first->onMessageReceived = [&](WebView&, const WebViewMessage& m) { got.push_back("first " + m.Path); };
    second->onMessageReceived = [&](WebView&, const WebViewMessage& m) {
        got.push_back("second " + m.Path + " " + m.Args.at("id"));
    };
    second->onShouldClose = [](WebView&) { return true; };
    std::ofstream(dir / "page.html") << "<html></html>";
    // A view that shows none of the app's pages has nobody to speak for it.
    EXPECT_TRUE(platform.deliverMessageUrl("wrenfold://refresh-resource-panel?id=7"));
    // The delivery above returned success although no handler ran: a dropped message is logged,
    // not reported as an error.
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(log->contains("message dropped: refresh-resource-panel from a page outside"));
    // No tick follows these loads, so a view may receive messages from the load call on, before
    // its finished event.
    first->load(platform.persistentDataUrl("page.html"), false, {});
    second->load(platform.persistentDataUrl("page.html"), false, {});
    EXPECT_TRUE(platform.deliverMessageUrl("wrenfold://refresh-resource-panel?id=7"));
    // The handler set above answers true, so this closes the view while the test still owns it.
    // The next message must skip it and go to the first view.
    static_cast<LoggingWebView&>(*second).requestClose();
    EXPECT_TRUE(second->isClosed());
    EXPECT_TRUE(platform.deliverMessageUrl("wrenfold://close-web-view"));
    EXPECT_EQ(got, (std::vector<std::string>{"second refresh-resource-panel 7", "first close-web-view"}));
    const Result<> notAUrl = platform.deliverMessageUrl("not a url");
    EXPECT_FALSE(notAUrl);
    EXPECT_NE(notAUrl.error(), "");
}

}  // namespace
}  // namespace wf::test
