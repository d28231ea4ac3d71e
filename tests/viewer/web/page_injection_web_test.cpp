// The page-finished injection in the real engine: close controls, viewport, inline video, the
// Android-only parts, and replayfunction last.

#include "viewer_web_fixture.h"

namespace wf::viewertest {
namespace {

// The page keeps its own record: replayfunction counts its calls in replayCalls and stores in
// replaySaw what it found. That makes the order checkable after the fact, because the finished
// page alone could not show whether the button or the viewport came before the replay.
TEST_F(ViewerWebTest, InjectionRunsBeforeReplayAndQuitButtonClosesTheView) {
    open("reader.html", std::nullopt);
    EXPECT_EQ(eval("String(window.replayCalls)"), "1");
    // What replayfunction saw when it was called: every earlier part had taken effect.
    EXPECT_TRUE(evalTrue("window.replaySaw.quit"));
    EXPECT_TRUE(evalTrue("window.replaySaw.inline"));
    EXPECT_TRUE(evalTrue("window.replaySaw.homeReplaced"));
    EXPECT_EQ(eval("window.replaySaw.viewport"),
              "width=device-width, initial-scale=1.0, maximum-scale=1.0, user-scalable=0, shrink-to-fit=no, "
              "viewport-fit=cover");
    EXPECT_EQ(eval("String(document.querySelectorAll('video:not([playsinline])').length)"), "0");
    // The attribute is set with an empty value. Present but empty is enough for playsinline, since
    // HTML looks only at whether a boolean attribute exists.
    EXPECT_EQ(eval("document.getElementById('second').getAttribute('playsinline')"), "");

    EXPECT_EQ(eval("String(document.querySelectorAll('#quitbtn').length)"), "1");
    // This reads the inline style, not the computed one, so it proves that the script set these
    // values itself. The engine writes the url back with double quotes.
    EXPECT_EQ(eval("(function(){var s = document.getElementById('quitbtn').style; return [s.backgroundImage, "
                   "s.display, s.width, s.height, s.position, s.top, s.right].join(' ');})()"),
              "url(\"close.png\") block 60px 60px absolute 1% 1%");
    EXPECT_EQ(eval("document.getElementById('quitbtn').parentNode.tagName"), "BODY");
    // Not Android: none of the video fixes.
    EXPECT_EQ(eval("typeof window.videoPosterHack"), "undefined");
    EXPECT_FALSE(evalTrue("document.getElementById('first').hasAttribute('poster')"));

    EXPECT_TRUE(view()->isClosed() == false);
    // The click only sends a message out of the page. The view goes away while the main loop runs,
    // so the next line polls for it.
    eval("document.getElementById('quitbtn').click()");
    ASSERT_TRUE(pumpUntil([&] { return !screen->viewer.webView; }));
    EXPECT_TRUE(screen->tabs->activeSelf());
    EXPECT_FALSE(screen->backdrop->activeSelf());
}

TEST_F(ViewerWebTest, HomeButtonSendsCloseInsteadOfItsOwnHandler) {
    open("reader.html", std::nullopt);
    // The page's own handler would set pageHome; the click and the look happen in one script,
    // before the message closes the view.
    EXPECT_EQ(eval("(function(){document.getElementById('homebtn').click();"
                   "return String(window.pageHome === true);})()"),
              "false");
    ASSERT_TRUE(pumpUntil([&] { return !screen->viewer.webView; }));
    EXPECT_TRUE(log->contains("webView.OnMessageReceived("));
    EXPECT_TRUE(log->contains(",close-web-view)"));
}

TEST_F(ViewerWebTest, PageWithItsOwnQuitButtonKeepsOneAndItClosesTheView) {
    open("own_quit.html", std::nullopt);
    EXPECT_EQ(eval("String(document.querySelectorAll('#quitbtn').length)"), "1");
    // The text x is the page's own button, so the single match above is not an injected one that
    // took its place.
    EXPECT_EQ(eval("document.getElementById('quitbtn').textContent"), "x");
    eval("document.getElementById('quitbtn').click()");
    ASSERT_TRUE(pumpUntil([&] { return !screen->viewer.webView; }));
}

TEST_F(ViewerWebTest, AndroidGetsPosterSongListenersAndResize) {
    // This has to be set before open(), because the checks expect the Android parts from the first
    // page-finished injection.
    facts.os = AppPlatform::Android;
    open("reader.html", std::nullopt);
    const std::string poster = "../../../../../../images/ui/scene_00_ani.png";
    EXPECT_EQ(eval("document.getElementById('first').getAttribute('poster')"), poster);
    EXPECT_EQ(eval("typeof window.videoPosterHack"), "function");
    EXPECT_EQ(eval("String(window.replayCalls)"), "1");
    // The resize is polled for, since it may come after the page-finished scripts that open()
    // waits for.
    ASSERT_TRUE(pumpUntil([&] { return eval("String(window.resizeCount)") == "1"; }));

    const std::string innerPoster =
        "document.getElementById('scene').contentWindow.document.querySelector('.videoAnimVid').getAttribute("
        "'poster')";
    // String() turns a missing attribute into the text null. Seeing it before the click shows that
    // the poster inside the frame comes from the listener and not from the first injection.
    EXPECT_EQ(eval("String(" + innerPoster + ")"), "null");
    eval("document.getElementById('ABC').click()");
    // The song button's listener runs the deferred fix 500 ms later, inside the page's frame.
    ASSERT_TRUE(pumpUntil([&] { return eval("String(" + innerPoster + ")") == poster; }));
}

TEST_F(ViewerWebTest, LaterLoadInTheSameViewIsAdaptedAgain) {
    open("no_panel.html", std::nullopt);
    EXPECT_EQ(eval("String(window.replayCalls)"), "1");
    // open() has already left a page-finished line in the log. Without the clear, waitLog would
    // match that line at once and the checks would run against the old page.
    log->clear();
    eval("window.location.href = 'own_quit.html'");
    ASSERT_TRUE(waitLog(" webView.OnPageFinished("));
    // A new document starts with a new window object, so this 1 counts the replay call of the
    // second page alone. A second injection into the same page would give 2.
    EXPECT_EQ(eval("String(window.replayCalls)"), "1");
    EXPECT_EQ(eval("String(window.replaySaw)"), "undefined");
    EXPECT_EQ(eval("document.getElementById('quitbtn').textContent"), "x");
}

}  // namespace
}  // namespace wf::viewertest
