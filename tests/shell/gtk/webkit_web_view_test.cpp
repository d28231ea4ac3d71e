/*
 * Drives a real WebKit view over a GTK window and checks what the app relies on: the outcome of a
 * load, the place and size of the view, fonts, scripts, messages, focus and closing. The fixture
 * presents a window, makes a platform over its overlay and takes one view from it. Loads, scripts
 * and layout complete only while the main loop runs, so tests set a callback or a condition and
 * pump until it holds. Showing, hiding and closing take effect at once and are checked without
 * pumping.
 */
#include "shell/gtk/webkit_web_view.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>

#include "../../platform/temp_dir.h"
#include "gtk_test_support.h"
#include "shell/gtk/webkit_web_view_platform.h"
#include "viewer/web_view_frame.h"

namespace wf {
namespace {

using test::pumpUntil;

// Serves as both the data and the assets folder of the platform below, so
// persistentDataUrl("page.html") names the page in the source tree.
const std::filesystem::path FIXTURES = std::filesystem::path(WF_SOURCE_DIR) / "tests/shell/gtk/fixtures";

class WebKitWebViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static bool initialised = gtk_init_check();
        ASSERT_TRUE(initialised) << "web tests need a display (make test runs them under xvfb-run)";
        const test::OverlayWindow w = test::presentOverlayWindow(800, 600);
        m_window = w.window;
        m_overlay = w.overlay;
        m_platform = std::make_unique<WebKitWebViewPlatform>(m_overlay, FIXTURES, FIXTURES);
        m_view = m_platform->create();
        m_view->setAllowFileAccessFromFileURLs(true);
    }
    void TearDown() override {
        // The view goes before the window whose overlay it lies over.
        m_view.reset();
        if (m_window)
            gtk_window_destroy(GTK_WINDOW(m_window));
        pumpUntil([] { return !g_main_context_pending(nullptr); }, 5.0);
    }

    WebKitWebViewAdapter& adapter() { return static_cast<WebKitWebViewAdapter&>(*m_view); }

    // Leaves page.html loaded, with its finish already delivered, so that a test's own callbacks
    // see only what comes later.
    void loadFixture() {
        bool finished = false;
        m_view->onPageFinished = [&](WebView&, int, const std::string&) { finished = true; };
        m_view->load(m_platform->persistentDataUrl("page.html"));
        ASSERT_TRUE(pumpUntil([&] { return finished; }));
        // The handler writes to a local of this function; left in place, a later finish would call
        // it after that local is gone.
        m_view->onPageFinished = nullptr;
    }

    // The separate flag is needed because an empty string is a valid result, as for a script that
    // returns nothing.
    std::string evaluate(const std::string& script) {
        std::string result;
        bool done = false;
        m_view->evaluateJavaScript(script, [&](const std::string& r) {
            result = r;
            done = true;
        });
        EXPECT_TRUE(pumpUntil([&] { return done; }));
        return result;
    }

    GtkWidget* m_window = nullptr;
    GtkOverlay* m_overlay = nullptr;
    std::unique_ptr<WebKitWebViewPlatform> m_platform;
    std::unique_ptr<WebView> m_view;
};

TEST_F(WebKitWebViewTest, LocalPageFinishesWith200AndMissingPageReportsAnError) {
    // Stands for no finish yet.
    int status = -1;
    std::string finishedUrl;
    int errors = 0;
    m_view->onPageFinished = [&](WebView&, int code, const std::string& url) {
        status = code;
        finishedUrl = url;
    };
    m_view->onPageErrorReceived = [&](WebView&, int, const std::string&) { ++errors; };
    m_view->load(m_platform->persistentDataUrl("page.html"));
    ASSERT_TRUE(pumpUntil([&] { return status != -1; }));
    // A local file has no HTTP status of its own; the view reports 200 for a load that worked.
    EXPECT_EQ(status, 200);
    EXPECT_NE(finishedUrl.find("page.html"), std::string::npos);
    EXPECT_EQ(errors, 0);

    // Set back so that a finish wrongly reported for the missing page would show.
    status = -1;
    int errorCode = 0;
    std::string errorText;
    m_view->onPageErrorReceived = [&](WebView&, int code, const std::string& text) {
        errorCode = code;
        errorText = text;
        ++errors;
    };
    m_view->load(m_platform->persistentDataUrl("missing.html"));
    ASSERT_TRUE(pumpUntil([&] { return errors > 0; }));
    EXPECT_FALSE(errorText.empty());
    EXPECT_NE(errorCode, 0);
    // The failed load is reported once, as an error, not also as a finished page: not even once
    // WebKit has had time to load a stock error page in its place.
    pumpUntil([] { return false; }, 2.0);
    EXPECT_EQ(status, -1);
}

// The app hands over "file://" + the path with nothing escaped; the view must open that very file
// whatever the reader's folder is called.
TEST_F(WebKitWebViewTest, PagesInFoldersWithAnyNameLoad) {
    // The platform uses this folder and the view comes from the platform, so the order of
    // declaration has them destroyed in reverse: view, platform, folder.
    test::TempDir data;
    WebKitWebViewPlatform platform(m_overlay, data.path(), data.path());
    std::unique_ptr<WebView> view = platform.create();
    // Each name breaks if the path is taken for a ready-made URL: the # would start a fragment,
    // the % in 100% Fun starts no valid escape, and %41 would turn into the letter A. The last one
    // also has a letter outside ASCII.
    for (const std::string folder : {"No. 1 #2", "100% Fun", "Caf\xC3\xA9 %41 Day"}) {
        SCOPED_TRACE(folder);
        test::writeFile(data / (folder + "/index.html"),
                        "<html><body><p id='where'>" + folder + "</p></body></html>");
        bool finished = false;
        int errors = 0;
        view->onPageFinished = [&](WebView&, int, const std::string&) { finished = true; };
        view->onPageErrorReceived = [&](WebView&, int, const std::string&) { ++errors; };
        view->load(platform.persistentDataUrl(folder + "/index.html"));
        // Ends on either outcome, so a failed load shows at once instead of after the full
        // timeout.
        ASSERT_TRUE(pumpUntil([&] { return finished || errors > 0; }));
        EXPECT_TRUE(finished);
        EXPECT_EQ(errors, 0);
    }
}

// The reader's frame is computed from the window's size; the view must cover exactly that, so the
// backdrop shows beside it and nothing runs past the window's edge.
TEST_F(WebKitWebViewTest, ViewCoversExactlyItsFrameAtEverySizeAndAfterAResize) {
    GtkWidget* host = GTK_WIDGET(m_overlay);
    // Computed from the overlay's present size whenever the view asks, so a resize needs only
    // refreshFrame() to take effect.
    m_view->setReferenceRect([host]() -> std::optional<ScreenRect> {
        return webViewFrame({gtk_widget_get_width(host), gtk_widget_get_height(host)}, 1.67f);
    });
    loadFixture();
    m_view->show();
    // The frames keep a width of 1.67 times the height. At 1280x720 the height limits: 720 x 1.67
    // is 1202, and half of the 78 left over is 39. At 1024x768 the width limits: 1024 / 1.67 is
    // 613, and half of the remaining 155 rounds to 78. The last row repeats the first to check
    // growing again after shrinking.
    const struct {
        int width, height;
        ScreenRect frame;
    } cases[] = {
        {1280, 720, {39, 0, 1202, 720}},
        {1024, 768, {0, 78, 1024, 613}},
        {900, 400, {116, 0, 668, 400}},
        {1280, 720, {39, 0, 1202, 720}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        gtk_window_set_default_size(GTK_WINDOW(m_window), c.width, c.height);
        // The new size is only a request until the loop has run. Refreshing before the overlay has
        // it would compute the frame from the old size.
        ASSERT_TRUE(pumpUntil(
            [&] { return gtk_widget_get_width(host) == c.width && gtk_widget_get_height(host) == c.height; },
            5.0))
            << "the window stayed " << gtk_widget_get_width(host) << "x" << gtk_widget_get_height(host);
        // What the program's window does when its size changes.
        adapter().refreshFrame();
        graphene_rect_t bounds;
        // Compares whole pixels. It fills bounds on each try, so the failure message below gives
        // the last place measured.
        const auto placed = [&] {
            return gtk_widget_compute_bounds(adapter().widget(), host, &bounds) &&
                   static_cast<int>(bounds.origin.x) == c.frame.x &&
                   static_cast<int>(bounds.origin.y) == c.frame.y &&
                   static_cast<int>(bounds.size.width) == c.frame.width &&
                   static_cast<int>(bounds.size.height) == c.frame.height;
        };
        EXPECT_TRUE(pumpUntil(placed, 5.0)) << "the view is at " << bounds.origin.x << "," << bounds.origin.y
                                            << " " << bounds.size.width << "x" << bounds.size.height;
    }
}

TEST_F(WebKitWebViewTest, PagesAskingForNoFontOrSansSerifGetTheLearnerFont) {
    loadFixture();
    // Widths of one line of text in each family; the a and g are where the learner font's glyphs
    // differ most from the usual fall-back's.
    const std::string widths = evaluate(R"((function() {
        var families = ['', 'sans-serif', 'Andika', '"DejaVu Sans"'];
        return families.map(function(family) {
            var s = document.createElement('span');
            s.style.fontSize = '40px';
            s.style.whiteSpace = 'nowrap';
            if (family) s.style.fontFamily = family;
            s.textContent = 'a cat and a dog, big and glad';
            document.body.appendChild(s);
            var w = s.getBoundingClientRect().width;
            s.remove();
            return w.toFixed(2);
        }).join(' ');
    })())");
    std::istringstream in(widths);
    std::string standard, sans, andika, other;
    in >> standard >> sans >> andika >> other;
    // The four widths are read in order, so a value in the last one means that all four arrived.
    ASSERT_FALSE(other.empty()) << widths;
    EXPECT_EQ(standard, andika) << widths;
    EXPECT_EQ(sans, andika) << widths;
    // The measure tells families apart, so equal widths above mean the same font.
    EXPECT_NE(other, andika) << widths;
}

TEST_F(WebKitWebViewTest, EvaluatedScriptChangesThePage) {
    loadFixture();
    evaluate("document.getElementById('greeting').textContent = 'The dog dug.'");
    // Read back by a second script, so the change is in the page and not just in the first
    // script's result.
    EXPECT_EQ(evaluate("document.getElementById('greeting').textContent"), "The dog dug.");
}

TEST_F(WebKitWebViewTest, MessageUrlArrivesAsMessageAndPageStays) {
    loadFixture();
    std::optional<WebViewMessage> received;
    // Copied out, because the test looks at the message after the callback has returned.
    m_view->onMessageReceived = [&](WebView&, const WebViewMessage& message) { received = message; };
    evaluate("document.getElementById('close').click()");
    ASSERT_TRUE(pumpUntil([&] { return received.has_value(); }));
    EXPECT_EQ(received->Path, "close-web-view");
    EXPECT_EQ(received->Args, (std::map<std::string, std::string>{{"x", "a b"}, {"who", "pip pup"}}));
    // The message travels as a navigation, yet the address and the text below are unchanged, so it
    // was taken out before it could replace the page.
    EXPECT_NE(evaluate("window.location.href").find("page.html"), std::string::npos);
    EXPECT_EQ(evaluate("document.getElementById('greeting').textContent"), "The cat sat.");
}

TEST_F(WebKitWebViewTest, ShowHideAndFrameInWindowPixels) {
    EXPECT_FALSE(adapter().isVisible());
    m_view->setFrame({40, 30, 320, 200});
    m_view->show();
    EXPECT_TRUE(adapter().isVisible());
    graphene_rect_t bounds;
    // The size is set at once but laid out later. The checks that follow read the bounds filled by
    // the last try.
    ASSERT_TRUE(pumpUntil([&] {
        return gtk_widget_compute_bounds(adapter().widget(), GTK_WIDGET(m_overlay), &bounds) &&
               bounds.size.width == 320.0f;
    }));
    EXPECT_FLOAT_EQ(bounds.origin.x, 40.0f);
    EXPECT_FLOAT_EQ(bounds.origin.y, 30.0f);
    EXPECT_FLOAT_EQ(bounds.size.height, 200.0f);

    int asked = 0;
    m_view->setReferenceRect([&]() -> std::optional<ScreenRect> {
        ++asked;
        return ScreenRect{5, 6, 100, 90};
    });
    // The frame is already the new one before any refresh, so setting the callback asks it
    // straight away.
    EXPECT_EQ(adapter().frame().x, 5);
    adapter().refreshFrame();
    // Once when it was set and once for the refresh; reading frame() does not ask again.
    EXPECT_EQ(asked, 2);

    m_view->hide();
    EXPECT_FALSE(adapter().isVisible());
}

// A page that steps aside for a question leaves the keys to the screen under it, so Tab, Enter
// and Escape reach the question rather than nobody.
TEST_F(WebKitWebViewTest, AHiddenPageHandsTheKeysToTheScreenUnderIt) {
    GtkWidget* screen = gtk_overlay_get_child(m_overlay);
    // A drawing area does not take the focus by default, so without this the view would have
    // nothing to hand the keys to.
    gtk_widget_set_focusable(screen, TRUE);
    loadFixture();
    m_view->show();
    // Showing the view gives it the keys. Waiting for that makes the check after hide() prove a
    // real change of focus.
    ASSERT_TRUE(pumpUntil([&] { return gtk_widget_is_focus(adapter().widget()); }));
    m_view->hide();
    EXPECT_TRUE(gtk_widget_is_focus(screen));
    // A hide while the screen has the keys leaves them where they are.
    gtk_widget_grab_focus(screen);
    m_view->hide();
    EXPECT_TRUE(gtk_widget_is_focus(screen));
}

// No page is loaded, as closing does not depend on one. The handler reads allow by reference, so
// the same handler refuses the first request and grants the second.
TEST_F(WebKitWebViewTest, ShouldCloseDecidesWhetherTheBackActionCloses) {
    m_view->show();
    bool allow = false;
    int asked = 0;
    m_view->onShouldClose = [&](WebView&) {
        ++asked;
        return allow;
    };
    adapter().requestClose();
    EXPECT_FALSE(m_view->isClosed());
    EXPECT_TRUE(adapter().isVisible());
    allow = true;
    adapter().requestClose();
    EXPECT_TRUE(m_view->isClosed());
    EXPECT_FALSE(adapter().isVisible());
    // One question for each request, the refused one included.
    EXPECT_EQ(asked, 2);
}

}  // namespace
}  // namespace wf
