// A reader's page opens only what lies in its own folders: every other navigation is cancelled in
// the view, and one the user asked for is handed to the app's way out. Messages and the app's
// scripts count only in such a page.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "../../platform/temp_dir.h"
#include "../../platform/test_server.h"
#include "engine/log.h"
#include "gtk_test_support.h"
#include "shell/gtk/webkit_web_view.h"
#include "shell/gtk/webkit_web_view_platform.h"

namespace wf {
namespace {

using test::pumpFor;
using test::pumpUntil;

// Each test gets fresh folders, a server that stands for the outside web, and a view confined to
// the reader's folder and the assets. The view's callbacks only append to the vectors below, so a
// test acts, pumps the main loop until a vector or the log shows the outcome, and then checks what
// must not have happened.
class WebKitNavigationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Static, so GTK is initialised once for the process and later tests reuse the answer.
        static bool initialised = gtk_init_check();
        ASSERT_TRUE(initialised) << "web tests need a display (make test runs them under xvfb-run)";
        // Answers any GET and counts it, so a hit count of zero proves that no outward navigation
        // reached the network. The handler runs on a thread of the server, hence the atomic
        // counter.
        m_server->Get("/.*", [this](const httplib::Request&, httplib::Response& res) {
            ++m_serverHits;
            res.set_content("<html><body>outside</body></html>", "text/html");
        });
        m_server.start();
        const std::string outside = m_server.url("/outside.html");
        // One page with the kinds of navigation under test, each started through the id given to
        // click(). The links next, nextBlank and save lead to a page inside the reader's folder
        // and send carries a message; the others lead out. The text of where tells a test which
        // page is shown.
        test::writeFile(
            m_reader / "index.html",
            "<html><body><p id='where'>index</p>"
            "<a id='http' href='" +
                outside +
                "'>web</a>"
                "<a id='etc' href='file:///etc/hostname'>host</a>"
                "<a id='other' href='../Other/index.html'>other reader</a>"
                "<a id='up' href='../../secret.html'>above</a>"
                "<a id='mail' href='mailto:a@example.org'>mail</a>"
                "<a id='blank' target='_blank' href='" +
                outside +
                "'>new window</a>"
                "<a id='next' href='next.html#top'>next</a>"
                "<a id='nextBlank' target='_blank' href='next.html'>next in a new window</a>"
                "<a id='save' download href='next.html'>save</a>"
                "<map name='map'><area id='area' shape='rect' coords='0,0,9,9' href='" +
                outside +
                "'></map><img usemap='#map' width='10' height='10'>"
                "<form id='get' action='" +
                outside +
                "'><button id='getSubmit'>get</button></form>"
                "<form id='post' method='post' action='" +
                outside +
                "'><input name='q' value='1'><button id='postSubmit'>post</button></form>"
                "<button id='open' onclick=\"window.open('" +
                outside +
                "')\">open</button>"
                "<button id='assign' onclick=\"location.assign('" +
                outside +
                "')\">assign</button>"
                "<a id='js' href=\"javascript:location.href='" +
                outside +
                "'\">script link</a>"
                "<a id='scheme' href='steam://run/1'>custom scheme</a>"
                "<a id='data' href='data:text/html,<p>data</p>'>data</a>"
                "<button id='send' onclick=\"location.href='wrenfold://send-reader-resource?email=a'\">"
                "send</button>"
                "</body></html>");
        // Leaves while it loads, with no click.
        test::writeFile(m_reader / "runaway.html",
                        "<html><body><script>location.href='" + outside + "';</script></body></html>");
        test::writeFile(m_reader / "next.html", "<html><body><p id='where'>next</p></body></html>");
        // A sibling of the reader's folder under the same data folder. Its title gives a script
        // something to change, so a test can see whether the script ran.
        test::writeFile(
            m_data / "Level 1/Other/index.html",
            "<html><head><title>other</title></head><body>"
            "<button id='send' onclick=\"location.href='wrenfold://send-reader-resource?email=a'\">"
            "send</button></body></html>");
        // Two folders above the reader's page but still inside m_data, so refusing the link to it
        // shows that the view's own folders are the limit and not the data folder as a whole.
        test::writeFile(m_data / "secret.html", "<html><body>secret</body></html>");

        const test::OverlayWindow w = test::presentOverlayWindow(800, 600);
        m_window = w.window;
        m_platform = std::make_unique<WebKitWebViewPlatform>(w.overlay, m_data, m_assets);
        makeView(m_reader);
    }
    // A view confined to `folder` and the assets, as the app makes one for each page it opens.
    void makeView(const std::filesystem::path& folder) {
        // The new view is created before the assignment destroys the old one. A test that wants
        // the readied view handed out again must therefore reset m_view first.
        m_view = m_platform->create();
        m_view->setAllowFileAccessFromFileURLs(true);
        m_view->contentFolders = {folder, m_assets};
        m_view->onNavigationRefused = [this](WebView&, const std::string& url) { m_refused.push_back(url); };
        m_view->onMessageReceived = [this](WebView&, const WebViewMessage& m) {
            m_messages.push_back(m.Path);
        };
        m_view->onPageFinished = [this](WebView&, int, const std::string& url) { m_finished.push_back(url); };
    }
    void TearDown() override {
        // The callbacks append to vectors declared after m_view, which are destroyed before it.
        // Resetting the view here ends it while they still exist.
        m_view.reset();
        // TearDown runs even when SetUp stopped at the display check, and then there is no window.
        if (m_window)
            gtk_window_destroy(GTK_WINDOW(m_window));
        // Drains what closing the view and the window has queued, so that it does not run during
        // the next test. The wait is bounded and its result is dropped.
        pumpUntil([] { return !g_main_context_pending(nullptr); }, 5.0);
    }

    // Returns once one more page has finished than before the call, so earlier finishes in the
    // list do no harm. It suits only pages expected to load; a refused or failed load has to be
    // awaited through the log or an error callback.
    void open(const std::filesystem::path& page) {
        const size_t before = m_finished.size();
        m_view->load("file://" + page.string());
        ASSERT_TRUE(pumpUntil([&] { return m_finished.size() > before; }));
    }
    // Returns when the script has been evaluated, which can be before the navigation it starts is
    // decided, so callers wait for the outcome themselves. The view treats a navigation started
    // this way as one the user asked for, and the tests of refusals and messages rest on that.
    void click(const std::string& id) { evaluate("document.getElementById('" + id + "').click()"); }
    // Runs the script and pumps the loop until its answer comes. The optional tells an empty
    // answer, which is a valid one, from no answer yet. On a timeout the test is marked failed and
    // an empty string is returned.
    std::string evaluate(const std::string& script) {
        std::optional<std::string> result;
        m_view->evaluateJavaScript(script, [&](const std::string& r) { result = r; });
        EXPECT_TRUE(pumpUntil([&] { return result.has_value(); }));
        return result.value_or("");
    }
    // The cast is unchecked; it holds because m_view is made by WebKitWebViewPlatform.
    GtkWidget* widget() const { return static_cast<WebKitWebViewAdapter&>(*m_view).widget(); }
    // The address is null until something has been loaded, and a std::string must not be built
    // from null.
    std::string shownPage() const {
        const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(widget()));
        return uri ? uri : "";
    }

    // Declared first and so destroyed last, after the server, the platform and the view.
    ScopedMemoryLog m_log;
    test::TempDir m_root;
    // The paths are built from m_root and from each other, so the order of these declarations
    // matters.
    std::filesystem::path m_data = m_root / "data";
    std::filesystem::path m_assets = m_root / "assets";
    std::filesystem::path m_reader = m_data / "Level 1/Reader";
    test::TestServer m_server;
    std::atomic<int> m_serverHits{0};
    GtkWidget* m_window = nullptr;
    // Declared before m_view so that the view is destroyed before the platform that made it.
    std::unique_ptr<WebKitWebViewPlatform> m_platform;
    std::unique_ptr<WebView> m_view;
    std::vector<std::string> m_refused;
    std::vector<std::string> m_messages;
    std::vector<std::string> m_finished;
};

TEST_F(WebKitNavigationTest, LinksOutOfTheReaderLoadNothingAndGoToTheWayOut) {
    open(m_reader / "index.html");
    // The second field is a part of the refused URL, not the whole. The link to the other reader
    // is expected as /Level%201/Other/index.html because the space in the folder's name is escaped
    // in the URL.
    const struct {
        const char* id;
        const char* refused;
    } cases[] = {
        {"http", "/outside.html"},
        {"etc", "file:///etc/hostname"},
        {"other", "/Level%201/Other/index.html"},
        {"up", "/secret.html"},
        {"mail", "mailto:a@example.org"},
        {"blank", "/outside.html"},
        {"area", "/outside.html"},
        {"getSubmit", "/outside.html"},
        {"postSubmit", "/outside.html"},
        {"assign", "/outside.html"},
        {"js", "/outside.html"},
        {"scheme", "steam://run/1"},
        {"data", "data:text/html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Emptied before the click, so that front() below belongs to this case.
        m_refused.clear();
        click(c.id);
        ASSERT_TRUE(pumpUntil([&] { return !m_refused.empty(); }));
        EXPECT_NE(m_refused.front().find(c.refused), std::string::npos) << m_refused.front();
        // The script still finds the index page's own text, so the refused navigation has not
        // replaced the page.
        EXPECT_EQ(evaluate("document.getElementById('where').textContent"), "index");
    }
    // A window the page's script opens is never made, so it neither loads nor reaches the way out:
    // the link clicked after it is the only one handed over.
    m_refused.clear();
    click("open");
    click("http");
    ASSERT_TRUE(pumpUntil([&] { return !m_refused.empty(); }));
    // A second refusal could still be on its way when the first arrives; this gives it time to
    // show before the count is checked.
    pumpFor(0.3);
    ASSERT_EQ(m_refused.size(), 1u);
    EXPECT_NE(m_refused.front().find("/outside.html"), std::string::npos);
    EXPECT_EQ(m_serverHits, 0);
    // The single finish is that of open() at the start: none of the thirteen cases, nor the two
    // clicks after them, loaded a page.
    EXPECT_EQ(m_finished.size(), 1u);
}

TEST_F(WebKitNavigationTest, PagesOfTheReaderOpenInTheViewEvenWhenAskedForInANewWindow) {
    for (const char* id : {"next", "nextBlank"}) {
        SCOPED_TRACE(id);
        open(m_reader / "index.html");
        // open() has just recorded the finish of index.html; without this the wait below would end
        // at once.
        m_finished.clear();
        click(id);
        ASSERT_TRUE(pumpUntil([&] { return !m_finished.empty(); }));
        // Read through m_view, so for nextBlank it also shows that the page opened in this view
        // and not in a new window.
        EXPECT_EQ(evaluate("document.getElementById('where').textContent"), "next");
    }
    EXPECT_TRUE(m_refused.empty());
}

// An empty document is a frame's. Let into the whole view it would wipe the page and its close
// control, and a child on a touch screen would be left with a blank view and no way back.
TEST_F(WebKitNavigationTest, AnEmptyDocumentNeverTakesTheWholeView) {
    test::writeFile(m_reader / "empty.html",
                    "<html><body><p id='where'>empty links</p><iframe id='frame' src='about:blank'></iframe>"
                    "<a id='blank' href='about:blank'>blank</a>"
                    "<a id='blankWindow' target='_blank' href='about:blank'>blank window</a>"
                    "<a id='srcdoc' href='about:srcdoc'>srcdoc</a></body></html>");
    for (const char* id : {"blank", "blankWindow", "srcdoc"}) {
        SCOPED_TRACE(id);
        open(m_reader / "empty.html");
        // Cleared after the load and before the click, so the refusal waited for must come from
        // this click and not from an earlier round.
        m_log->clear();
        click(id);
        ASSERT_TRUE(pumpUntil([&] { return m_log->contains("webview navigation refused: about:"); }));
        // Polled, because the refusal can be logged before the page has settled. The script gives
        // an empty string when the document is not ready or the element is gone, so such a moment
        // counts as not yet and not as an error.
        ASSERT_TRUE(pumpUntil([&] {
            return evaluate(
                       "document.readyState === 'complete' && document.getElementById('where') ? "
                       "document.getElementById('where').textContent : ''") == "empty links";
        }));
        EXPECT_NE(shownPage().find("/Reader/empty.html"), std::string::npos) << shownPage();
    }
    // Looks at the finishes of all three rounds.
    for (const std::string& finished : m_finished)
        EXPECT_EQ(finished.find("about:"), std::string::npos) << finished;
    // The page's own empty frame is left alone.
    EXPECT_EQ(evaluate("document.getElementById('frame').contentDocument.URL"), "about:blank");
    // The refusals of these empty documents stop at the log; nothing is handed to the way out.
    EXPECT_TRUE(m_refused.empty());
}

TEST_F(WebKitNavigationTest, APageThatSendsItselfOutIsStoppedWithoutAskingAndDownloadsAreRefused) {
    const std::string outside = m_server.url("/outside.html");
    // Ways to go out with no click: a script during loading, a refresh, a timer, a frame that
    // shows the outside page, and a frame whose script steers the whole window. An empty body
    // marks runaway.html, which SetUp has already written.
    const struct {
        const char* page;
        std::string body;
    } pages[] = {
        {"runaway.html", ""},
        {"refresh.html", "<html><head><meta http-equiv='refresh' content='0;url=" + outside +
                             "'></head><body>refresh</body></html>"},
        {"timer.html", "<html><body><script>setTimeout(function () { location.href = '" + outside +
                           "'; }, 50);</script></body></html>"},
        {"frame.html", "<html><body><iframe src='" + outside + "'></iframe></body></html>"},
        {"frameScript.html", "<html><body><iframe srcdoc=\"<script>top.location.href = '" + outside +
                                 "';</script>\"></iframe></body></html>"},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        if (!p.body.empty())
            test::writeFile(m_reader / p.page, p.body);
        // The same outside address is refused for each page, so an old line would satisfy the wait
        // below.
        m_log->clear();
        // Loaded without open(), as the thing to wait for is the refusal and not a finish.
        m_view->load("file://" + (m_reader / p.page).string());
        ASSERT_TRUE(pumpUntil([&] { return m_log->contains("webview navigation refused: " + outside); }));
        EXPECT_NE(shownPage().find(std::string("/Reader/") + p.page), std::string::npos) << shownPage();
    }
    // The target lies in the reader's own folder and would open as a plain link, so it is the
    // download itself that is refused.
    open(m_reader / "index.html");
    click("save");
    ASSERT_TRUE(pumpUntil([&] { return m_log->contains("webview download refused: "); }));
    // Nobody pressed for the outward loads, so unlike the clicked links they are not handed to the
    // way out.
    EXPECT_TRUE(m_refused.empty());
    EXPECT_EQ(m_serverHits, 0);
    EXPECT_NE(shownPage().find("/Reader/index.html"), std::string::npos);
}

TEST_F(WebKitNavigationTest, OnlyTheAppsOwnPagesSpeakForItOrGetItsScripts) {
    open(m_reader / "index.html");
    click("send");
    ASSERT_TRUE(pumpUntil([&] { return !m_messages.empty(); }));
    EXPECT_EQ(m_messages.front(), "send-reader-resource");

    // The app itself may load any page; one outside the reader's folders still cannot send.
    m_messages.clear();
    // The view's folders are still the reader's and the assets, so this page loads but counts as
    // outside.
    open(m_data / "Level 1/Other/index.html");
    // Called without a callback, because the script is expected not to run; the log line is what
    // ends the wait.
    m_view->evaluateJavaScript("document.title = 'changed'; document.getElementById('send').click()");
    ASSERT_TRUE(pumpUntil([&] { return m_log->contains("webview script not run in a page outside"); }));
    // With scripts refused here, the page's send button cannot be pressed from the test. Handing
    // the message over directly checks its own refusal apart from that of the script.
    static_cast<WebKitWebViewAdapter&>(*m_view).takeMessage("wrenfold://send-reader-resource?email=a");
    ASSERT_TRUE(pumpUntil([&] { return m_log->contains("webview message dropped: "); }));
    pumpFor(0.3);
    EXPECT_TRUE(m_messages.empty());
    auto& adapter = static_cast<WebKitWebViewAdapter&>(*m_view);
    // The script sets the title before it clicks, so an unchanged title shows that not even its
    // first statement ran.
    EXPECT_STREQ(webkit_web_view_get_title(WEBKIT_WEB_VIEW(adapter.widget())), "other");
}

// The app's controls speak only when pressed; a reader page's script, its frames or a refresh that
// sends a message on its own is not the child asking for anything.
TEST_F(WebKitNavigationTest, AMessageNobodyPressedForIsDropped) {
    const std::string send = "wrenfold://send-reader-resource?email=a";
    // The page that frame.html below shows in its frame.
    test::writeFile(m_reader / "sendsOnLoad.html",
                    "<html><body><script>location.href = '" + send + "';</script></body></html>");
    // These pages all lie in the reader's own folder, so the missing press is the only reason to
    // drop their messages.
    const struct {
        const char* page;
        std::string body;
    } pages[] = {
        {"script.html", "<html><body><script>location.href = '" + send + "';</script></body></html>"},
        {"timer.html", "<html><body><script>setTimeout(function () { location.href = '" + send +
                           "'; }, 50);</script></body></html>"},
        {"refresh.html",
         "<html><head><meta http-equiv='refresh' content='0;url=" + send + "'></head></html>"},
        {"form.html", "<html><body><form id='f' action='" + send +
                          "'></form><script>document.getElementById('f').submit();</script></body></html>"},
        {"frame.html", "<html><body><iframe src='sendsOnLoad.html'></iframe></body></html>"},
        {"srcdoc.html", "<html><body><iframe srcdoc=\"<script>location.href = '" + send +
                            "';</script>\"></iframe></body></html>"},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        test::writeFile(m_reader / p.page, p.body);
        m_log->clear();
        m_view->load("file://" + (m_reader / p.page).string());
        ASSERT_TRUE(pumpUntil([&] { return m_log->contains("webview message dropped: "); }));
    }
    // Time for a message that was dropped in the log but delivered late all the same.
    pumpFor(0.3);
    EXPECT_TRUE(m_messages.empty());
    // The counterpart: the same message from the same folder arrives once its button is clicked.
    open(m_reader / "index.html");
    click("send");
    ASSERT_TRUE(pumpUntil([&] { return !m_messages.empty(); }));
}

// Every page opens in the one view readied ahead; each open starts as on a new view: its own
// folders, none of the earlier page's script state, and a history that reaches only its own pages.
TEST_F(WebKitNavigationTest, AReusedViewKeepsNothingOfTheEarlierOpen) {
    const std::filesystem::path other = m_data / "Level 1/Other";
    test::writeFile(
        other / "page.html",
        "<html><body><p id='where'>other</p><a id='earlier' href='../Reader/next.html'>earlier</a>"
        "<a id='next' href='next.html'>next</a></body></html>");
    test::writeFile(other / "next.html", "<html><body><p id='where'>other next</p></body></html>");
    // The view from SetUp was made before any was readied, so it goes first and the next
    // makeView() can take the readied one.
    m_view.reset();
    // warmUp() is called until it reports that it has no more to do; the readied view itself may
    // appear only after the main loop has run, hence the wait that follows.
    while (!m_platform->warmUp()) {
    }
    ASSERT_TRUE(pumpUntil([&] { return m_platform->hasWarmView(); }));
    makeView(m_reader);
    // Kept to compare widgets later. It stays valid after m_view is reset because the platform
    // keeps the readied view for the next open.
    GtkWidget* const warm = widget();
    open(m_reader / "index.html");
    // A global in the page's script, looked for again after the view is reused.
    evaluate("window.leftBehind = 'reader'");
    click("next");
    // Two finishes, index.html and next.html, so the view's history holds two pages of the reader
    // when it is given back.
    ASSERT_TRUE(pumpUntil([&] { return m_finished.size() == 2; }));
    {
        // While the readied view is lent out, a second one is a view of its own.
        const std::unique_ptr<WebView> second = m_platform->create();
        EXPECT_NE(static_cast<WebKitWebViewAdapter&>(*second).widget(), warm);
    }

    m_view.reset();
    // The view is not ready for reuse the moment it is given back; the platform needs the loop to
    // run first.
    ASSERT_TRUE(pumpUntil([&] { return m_platform->hasWarmView(); }));
    EXPECT_FALSE(gtk_widget_get_visible(warm));
    makeView(other);
    // Without the same widget the checks below would prove nothing, since a new view has no
    // earlier state to leak.
    ASSERT_EQ(widget(), warm);
    m_finished.clear();
    open(other / "page.html");
    EXPECT_EQ(evaluate("typeof window.leftBehind"), "undefined");

    // This page was allowed in the first open and is refused now, so the folders of the earlier
    // open no longer count.
    click("earlier");
    ASSERT_TRUE(pumpUntil([&] { return !m_refused.empty(); }));
    EXPECT_NE(m_refused.front().find("/Reader/next.html"), std::string::npos) << m_refused.front();
    // One step back and a jump of three both aim at entries left by the earlier open.
    for (const char* back : {"history.back()", "history.go(-3)"}) {
        SCOPED_TRACE(back);
        m_log->clear();
        evaluate(back);
        ASSERT_TRUE(pumpUntil([&] { return m_log->contains("webview navigation refused: "); }));
        pumpFor(0.3);
        EXPECT_NE(shownPage().find("/Other/page.html"), std::string::npos) << shownPage();
    }
    // Only page.html has finished since the list was cleared, so neither step back loaded a page.
    EXPECT_EQ(m_finished.size(), 1u);

    // Its own pages it goes back to as before.
    click("next");
    // Counted from the clearing above: page.html is the first finish, next.html the second, and
    // the return to page.html the third.
    ASSERT_TRUE(pumpUntil([&] { return m_finished.size() == 2; }));
    evaluate("history.back()");
    ASSERT_TRUE(pumpUntil([&] { return m_finished.size() == 3; }));
    EXPECT_EQ(evaluate("document.getElementById('where').textContent"), "other");
}

}  // namespace
}  // namespace wf
