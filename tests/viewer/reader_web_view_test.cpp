// Launching, adapting, routing and closing against the scripted web view.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/log.h"
#include "viewer/reader_scripts.h"
#include "viewer_fixture.h"

namespace wf::viewertest {
namespace {

using ::testing::HasSubstr;

bool logHas(const ScopedMemoryLog& log, const std::string& text) {
    return log->contains(text);
}

// Follows one view through launch, reuse, close and replacement. The view is kept across launches
// while it is open, and a close drops the reference at once but frees the view only when the frame
// ends.
TEST_F(ViewerTest, LaunchMakesOneViewReusesItAndCloseMakesTheNextOneFresh) {
    ScopedMemoryLog log;
    screen->Launch("file:///data/Level 1/Cat/index.html", "Level 1/Cat");
    ASSERT_EQ(webViews.created, 1);
    EXPECT_TRUE(webViews.debugging && webViews.autoPlay && webViews.inlinePlay);
    ScriptedWebView* first = view();
    // The whole list is compared in order: the settings must be made before the load, so the page
    // starts with them in force.
    EXPECT_THAT(first->calls, ::testing::ElementsAre("fileAccess:on", "bounce:off",
                                                     "background:0.000000,0.000000,0.000000,1.000000",
                                                     "load:file:///data/Level 1/Cat/index.html"));
    ASSERT_TRUE(first->frame);
    // The screen is 1280x720 and the aspect 1.67, so the width is 1202 and the left margin (1280 -
    // 1202) / 2 = 39.
    EXPECT_EQ(first->frame->x, 39);
    EXPECT_EQ(first->frame->width, 1202);
    EXPECT_FALSE(first->visible) << "hidden until the page has loaded";
    EXPECT_TRUE(screen->backdrop->activeSelf());
    EXPECT_FALSE(screen->tabs->activeSelf());
    EXPECT_FALSE(screen->leftMenu->activeSelf());
    EXPECT_TRUE(logHas(log, "Launch(file:///data/Level 1/Cat/index.html)"));
    EXPECT_TRUE(logHas(log, "webview load : file:///data/Level 1/Cat/index.html"));

    // A second launch while the view is open re-uses it, and its handlers act for the new page.
    screen->Launch("file:///data/Level 1/Cat/flashcards.html", std::nullopt);
    EXPECT_EQ(webViews.created, 1);
    EXPECT_EQ(view(), first);
    // finish() reports its own fixed URL, yet the log line below names the flashcards page. The
    // handler therefore uses the URL of the latest launch, which shows that the handlers were
    // renewed on reuse.
    first->finish();
    EXPECT_TRUE(logHas(log, " webView.OnPageFinished(View1,200,file:///data/Level 1/Cat/flashcards.html)"));
    EXPECT_TRUE(first->visible);

    // The close comes from inside the view's own message handler. Freeing the view there would
    // destroy it while its code is still running, so it is only hidden until the tick below.
    first->message("close-web-view");
    EXPECT_FALSE(screen->viewer.webView) << "the reference is empty at once";
    EXPECT_FALSE(first->visible);
    EXPECT_FALSE(screen->backdrop->activeSelf());
    EXPECT_TRUE(screen->tabs->activeSelf());
    EXPECT_TRUE(screen->leftMenu->activeSelf());
    engine.tick(FRAME_DT);
    EXPECT_TRUE(webViews.live.empty()) << "the view is freed with its object at the frame's end";

    // The reference is empty after the close, so this launch has nothing to reuse and must create
    // view 2.
    screen->Launch("file:///data/Level 1/Cat/index.html", "Level 1/Cat");
    EXPECT_EQ(webViews.created, 2);
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(view()->id, 2);
    // A new view starts without handlers, so each has to be set again.
    EXPECT_TRUE(view()->onPageFinished && view()->onMessageReceived && view()->onPageErrorReceived);
}

TEST_F(ViewerTest, ViewThatClosedItselfIsReplacedByTheNextLaunch) {
    screen->Launch("file:///a.html", std::nullopt);
    // Marks the view closed without telling the viewer, so no handler has tidied up. The next line
    // shows that the holder then reports no view, which is how the launch knows it can't reuse
    // this one.
    view()->closed = true;
    EXPECT_FALSE(screen->viewer.webView->view());
    screen->Launch("file:///b.html", std::nullopt);
    EXPECT_EQ(webViews.created, 2);
    // The tick frees the old view's object, after which only the replacement is still listed.
    engine.tick(FRAME_DT);
    ASSERT_EQ(webViews.live.size(), 1u);
    EXPECT_EQ(webViews.live[0]->id, 2);
}

TEST_F(ViewerTest, UnsupportedWebViewPopupDoesNotEndTheLaunch) {
    // Lack of support is reported but doesn't stop the launch: the view is still created and
    // loaded, and the home controls are hidden as usual.
    webViews.supported = false;
    screen->Launch("file:///a.html", std::nullopt);
    ASSERT_EQ(popup().shown.size(), 1u);
    EXPECT_EQ(popup().shown[0].title, "!!!");
    EXPECT_EQ(popup().shown[0].body, "Webview Not Supported on this device.");
    EXPECT_EQ(popup().shown[0].okTxt, "Ok");
    EXPECT_FALSE(popup().shown[0].hasCancel);
    ASSERT_EQ(webViews.created, 1);
    EXPECT_THAT(view()->calls.back(), "load:file:///a.html");
    EXPECT_FALSE(screen->tabs->activeSelf());
}

TEST_F(ViewerTest, PageFinishedInjectsTheControlsThenFillsThePanelOfTheLastMatchingEntry) {
    // Two entries share the id "L/Cat" with different resources, so the result shows which one is
    // used. A search that stopped at the first match would give "Old".
    screen->manifest.readers = {
        ReaderData{.id = "L/Cat", .includedResources = std::vector<std::string>{"Old"}},
        ReaderData{.id = "L/Dog"},
        ReaderData{.id = "L/Cat", .includedResources = std::vector<std::string>{"Worksheets/Unit 1"}},
    };
    screen->Launch("file:///cat.html", "L/Cat");
    view()->finish();
    // The order matters: the controls go in first, and the panel step works on the page they have
    // changed.
    ASSERT_EQ(view()->scripts.size(), 2u);
    EXPECT_EQ(view()->scripts[0], pageFinishedScript(false));
    EXPECT_EQ(view()->scripts[1], resourceLinksScript({"Worksheets/Unit 1"}));

    // Same id, no resources listed: the e-mail form.
    screen->manifest.readers[2].includedResources.reset();
    // The list is now absent, which is not the same as empty: an absent list gives the e-mail
    // form. The launch is repeated because the host takes its catalogue from the manifest when it
    // is built.
    screen->Launch("file:///cat.html", "L/Cat");
    view()->finish();
    EXPECT_EQ(view()->scripts.back(), resourcePanelScript(std::nullopt));

    // Flashcards and songs have no id: the e-mail form, which does nothing without a panel.
    screen->Launch("file:///flash.html", std::nullopt);
    view()->finish();
    EXPECT_EQ(view()->scripts.back(), resourcePanelScript(std::nullopt));
}

TEST_F(ViewerTest, LinksWithNoEntriesAlsoHideTheResourcesButton) {
    // The list is present but empty, so the viewer still takes the links path, with nothing to
    // show, and then hides the button with a third script.
    screen->manifest.readers = {ReaderData{.id = "L/Cat", .includedResources = std::vector<std::string>{}}};
    screen->Launch("file:///cat.html", "L/Cat");
    view()->finish();
    ASSERT_EQ(view()->scripts.size(), 3u);
    EXPECT_EQ(view()->scripts[1], resourceLinksScript({}));
    EXPECT_EQ(view()->scripts[2], hideResourcesButtonScript());
}

TEST_F(ViewerTest, AndroidGetsItsVideoFixesOnlyOnAndroid) {
    // Set before the page finishes, since that is when the script is chosen.
    facts.os = AppPlatform::Android;
    screen->Launch("file:///cat.html", "L/Cat");
    view()->finish();
    EXPECT_EQ(view()->scripts[0], pageFinishedScript(true));
    EXPECT_THAT(pageFinishedScript(true), HasSubstr("videoPosterHack"));
    EXPECT_THAT(pageFinishedScript(false), ::testing::Not(HasSubstr("videoPosterHack")));
    // Both versions must end with this call, so the Android additions have to stay ahead of it.
    EXPECT_THAT(pageFinishedScript(false), ::testing::EndsWith("replayfunction();"));
    EXPECT_THAT(pageFinishedScript(true), ::testing::EndsWith("replayfunction();"));
}

TEST_F(ViewerTest, NoCatalogueShowsTheAdaptingErrorAfterTheControls) {
    // Makes host() pass a null catalogue, so it has to be set before the launch.
    screen->catalogueLoaded = false;
    screen->Launch("file:///cat.html", "L/Cat");
    view()->finish();
    ASSERT_EQ(popup().shown.size(), 1u);
    EXPECT_EQ(popup().shown[0].title, "Error onPageFinished!");
    EXPECT_EQ(popup().shown[0].body, "Error:no catalogue is loaded");
    // The first script ran before the missing catalogue was noticed, and the failure doesn't undo
    // it.
    EXPECT_EQ(view()->scripts.size(), 1u) << "the controls went in, the panel step failed";
}

// A failed load, in the loading state or in a later navigation of an open page, and the platform's
// back action each leave the backdrop, tabs and left menu as the quit button does.
TEST_F(ViewerTest, PageErrorShowsCodeAndTextAndBringsTheHomeScreenBack) {
    // Both passes share one fixture. Each ends with the view closed and freed, so the second
    // starts with a new view.
    for (const bool pageWasShown : {false, true}) {
        SCOPED_TRACE(pageWasShown ? "after a page was shown" : "while loading");
        // Without this the popup of the first pass would still be counted in the second.
        popup().shown.clear();
        screen->Launch("file:///missing.html", std::nullopt);
        // The pointer is kept because view() and the viewer's reference can't be relied on after
        // the error. It stays valid until the tick at the end of the pass, so visible can still be
        // read.
        ScriptedWebView* v = view();
        if (pageWasShown)
            v->finish();
        // Called directly, as the platform would do it; the negative code must appear unchanged in
        // the popup text.
        v->onPageErrorReceived(*v, -1100, "file:///missing.html not found");
        ASSERT_EQ(popup().shown.size(), 1u);
        EXPECT_EQ(popup().shown[0].title, "Error loading page!");
        EXPECT_EQ(popup().shown[0].body,
                  "OnPageErrorReceived statusCode:-1100    uri:file:///missing.html not found");
        EXPECT_FALSE(popup().shown[0].hasCancel);
        EXPECT_FALSE(v->visible);
        EXPECT_FALSE(screen->viewer.webView);
        EXPECT_FALSE(screen->backdrop->activeSelf()) << "the backdrop would swallow every tap";
        EXPECT_TRUE(screen->tabs->activeSelf());
        EXPECT_TRUE(screen->leftMenu->activeSelf());
        engine.tick(FRAME_DT);
        EXPECT_TRUE(webViews.live.empty());
    }
}

TEST_F(ViewerTest, PlatformBackActionClosesLikeTheQuitButton) {
    screen->Launch("file:///cat.html", "L/Cat");
    ScriptedWebView* v = view();
    v->finish();
    ASSERT_TRUE(v->onShouldClose) << "with no handler the view would close behind the screen's back";
    // The handler does the whole close itself and then returns true to let the platform go on. The
    // checks below need no tick.
    EXPECT_TRUE(v->onShouldClose(*v)) << "the view may close";
    EXPECT_FALSE(screen->viewer.webView);
    EXPECT_FALSE(v->visible);
    EXPECT_FALSE(screen->backdrop->activeSelf());
    EXPECT_TRUE(screen->tabs->activeSelf());
    EXPECT_TRUE(screen->leftMenu->activeSelf());

    // The next launch makes a fresh view with its own handler.
    screen->Launch("file:///cat.html", "L/Cat");
    // A reused view would leave the count at 1.
    EXPECT_EQ(webViews.created, 2);
    EXPECT_TRUE(view()->onShouldClose);
}

TEST_F(ViewerTest, MessagesAreLoggedAndRouted) {
    ScopedMemoryLog log;
    screen->manifest.readers = {ReaderData{.id = "L/Cat"}};
    screen->Launch("file:///cat.html", "L/Cat");
    // The page is not finished here, so the script list starts empty and later counts contain only
    // what the messages caused.
    ScriptedWebView* v = view();

    v->message("open-local-resource");
    EXPECT_TRUE(v->scripts.empty()) << "no url, nothing happens";
    // The name is put into a fixed path: "Unit 1" becomes "resources/Unit 1/index.html", with its
    // space unescaped.
    v->message("open-local-resource", {{"url", "Unit 1"}});
    EXPECT_TRUE(logHas(log, "webView.OnMessageReceived(View1,open-local-resource)"));
    EXPECT_TRUE(logHas(log, "!!!!!Opening local resource : Unit 1"));
    EXPECT_TRUE(logHas(log, "javascriptIFrameOpenLocalResourceInReader(resources/Unit 1/index.html)"));
    ASSERT_EQ(v->scripts.size(), 1u);
    EXPECT_EQ(v->scripts[0], localResourceOverlayScript("resources/Unit 1/index.html"));

    v->message("refresh-resource-panel");
    EXPECT_TRUE(logHas(log, "refresh-resource-panel"));
    // Nothing is stored yet, so the panel is built without an address. After the address is
    // stored, the same message builds it with one, so the preference is read again each time.
    EXPECT_EQ(v->scripts.back(), resourcePanelScript(std::nullopt));
    ASSERT_TRUE(prefs.setString("email", "ann@example.org"));
    v->message("refresh-resource-panel");
    EXPECT_EQ(v->scripts.back(), resourcePanelScript("ann@example.org"));

    v->message("show-privacy-policy");
    // One call with false, so a message from the page opens the policy without asking for the
    // prompt.
    EXPECT_THAT(screen->privacyCalls, ::testing::ElementsAre(false));

    const size_t before = v->scripts.size();
    // An unknown message changes nothing: no script runs and the view stays open.
    v->message("something-else");
    EXPECT_EQ(v->scripts.size(), before);
    EXPECT_TRUE(screen->viewer.webView);

    // Both names match, but only the close route runs. The privacy list still has the one entry
    // from before.
    v->message("show-privacy-policy/close-web-view");
    EXPECT_FALSE(screen->viewer.webView);
    EXPECT_EQ(screen->privacyCalls.size(), 1u);
}

TEST_F(ViewerTest, SendMessageTakesTheTypedAddressElseTheStoredOne) {
    ScopedMemoryLog log;
    screen->Launch("file:///cat.html", "L/Cat");
    ASSERT_TRUE(prefs.setString("email", "kept@example.org"));
    // Typed and stored addresses start with different letters, so the masked log line shows which
    // one was used.
    view()->message("send-reader-resource", {{"email", "typed@example.org"}});
    // The parent's address reaches the log masked only.
    EXPECT_TRUE(logHas(log, "msgFromWebView=send-reader-resource   emailStr=t***@example.org"));
    // An email argument that is present but empty counts as typed and is not replaced by the
    // stored address. The message after it has no argument at all and does use the stored one.
    view()->message("send-reader-resource", {{"email", ""}});
    view()->message("send-reader-resource");
    EXPECT_TRUE(logHas(log, "msgFromWebView=send-reader-resource   emailStr=k***@example.org"));
    EXPECT_FALSE(log->contains("typed@")) << log->text();
    EXPECT_FALSE(log->contains("kept@")) << log->text();
    ASSERT_TRUE(prefs.deleteKey("email"));
    view()->message("send-reader-resource");
    // Compares whole lines, because a line with an address begins with the same text. Each equal
    // line adds one.
    int empties = 0;
    for (const auto& line : log->entries())
        empties += line.text == "msgFromWebView=send-reader-resource   emailStr=";
    EXPECT_EQ(empties, 2) << "the empty typed value and the missing stored one";
}

TEST_F(ViewerTest, EventsOfAClosedViewAreDropped) {
    screen->Launch("file:///cat.html", std::nullopt);
    ScriptedWebView* v = view();
    // Closes with the host from the launch; the overload further down takes one.
    screen->viewer.closeWebView();
    // Still allocated until the frame ends; a late event must not reopen anything.
    v->finish();
    v->message("refresh-resource-panel");
    // Neither the page event nor the panel message had any effect, though both would run scripts
    // in an open view.
    EXPECT_TRUE(v->scripts.empty());
    EXPECT_FALSE(v->visible);
    EXPECT_TRUE(screen->tabs->activeSelf());
}

TEST_F(ViewerTest, CloseWithoutAViewStillRestoresTheHomeScreen) {
    // Puts the screen by hand into the state an open viewer leaves it in, without launching one.
    screen->tabs->setActive(false);
    screen->backdrop->setActive(true);
    // No launch has given the viewer a host yet, so it is passed in here.
    screen->viewer.closeWebView(screen->host());
    EXPECT_TRUE(screen->tabs->activeSelf());
    EXPECT_FALSE(screen->backdrop->activeSelf());
}

}  // namespace
}  // namespace wf::viewertest
