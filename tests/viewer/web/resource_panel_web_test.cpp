// The teaching-resources panel in the real engine: the e-mail form, the links, the resource
// overlay, the result scripts, and hostile values staying inert text.

#include "viewer/reader_scripts.h"
#include "viewer_web_fixture.h"

namespace wf::viewertest {
namespace {

// textContent joins the text of nested elements and adds nothing for a line break element. That is
// why the expected strings below run words together, as in "theTeaching".
const char* PANEL_TEXT = "document.querySelector('.modal-content').textContent";

TEST_F(ViewerWebTest, EmailFormAsksWithoutAStoredAddressAndSendsTheTypedValue) {
    // A stored value without an @ counts as no address, so the panel must show the input field
    // instead of asking to confirm it.
    ASSERT_TRUE(prefs.setString("email", "no-at-sign"));
    open("reader.html", "L/Cat");
    EXPECT_TRUE(evalTrue("document.getElementById('emailInput')"));
    EXPECT_EQ(eval("document.querySelector('.modal-content').style.fontSize"), "20px");
    EXPECT_EQ(eval("document.querySelector('.modal-content').style.backgroundImage"), "url(\"panel.png\")");
    EXPECT_EQ(
        eval(
            "(function(){var c = document.querySelector('.modal-content #resCloseBtn'); return c.className + "
            "' ' + c.style.top + ' ' + c.style.right;})()"),
        "close resourceclose 28% 20%");
    EXPECT_NE(eval(PANEL_TEXT).find("Please enter the email to send theTeaching Resources to:"),
              std::string::npos);

    // The log shows the address masked, so what must arrive unharmed sits in the domain part.
    const std::string typed = "o'brien+tag@x'org & \"q\" #1";
    // The typed text holds both kinds of quote, so it has to go through jsStringLiteral. Pasted in
    // raw, its first matching quote would end the script's string.
    eval("document.getElementById('emailInput').value = " + jsStringLiteral(typed));
    eval("document.getElementById('sendResBtn').click()");
    // Masking keeps the first character and the domain: o'brien+tag@x'org becomes o***@x'org. The
    // quotes, the ampersand and the # behind the @ must come through unchanged.
    ASSERT_TRUE(waitLog("msgFromWebView=send-reader-resource   emailStr=o***@x'org & \"q\" #1"));
    EXPECT_FALSE(log->contains("brien")) << "the address reached the log unmasked";
    EXPECT_EQ(eval("document.getElementById('sendResBtn').style.display"), "none");
    EXPECT_EQ(eval("document.getElementById('privacyBtn').style.display"), "none");
}

// close.png (120 x 120) and link.png (190 x 160) are larger than the 60 x 60 and 95 x 80 boxes of
// the quit and send buttons; they are drawn whole, fitted into the box.
TEST_F(ViewerWebTest, QuitAndSendButtonsFitTheirWholePictures) {
    open("reader.html", "L/Cat");
    for (const char* id : {"quitbtn", "sendResBtn"}) {
        SCOPED_TRACE(id);
        const std::string style = std::string("getComputedStyle(document.getElementById('") + id + "'))";
        // Both pictures are exactly twice their box: 120 to 60 is a factor of 0.5, and so are 190
        // to 95 and 160 to 80. With contain they fill the box without being cropped.
        EXPECT_EQ(eval(style + ".backgroundSize"), "contain");
        EXPECT_EQ(eval(style + ".backgroundRepeat"), "no-repeat");
    }
    EXPECT_EQ(eval("getComputedStyle(document.getElementById('quitbtn')).width"), "60px");
    EXPECT_EQ(eval("getComputedStyle(document.getElementById('sendResBtn')).height"), "80px");
}

TEST_F(ViewerWebTest, EmailFormConfirmsAStoredAddressAndSendsWithoutArgument) {
    ASSERT_TRUE(prefs.setString("email", "ann@example.org"));
    open("reader.html", "L/Cat");
    EXPECT_FALSE(evalTrue("document.getElementById('emailInput')"));
    EXPECT_NE(eval(PANEL_TEXT).find("sent to the following email address:ann@example.org"),
              std::string::npos);
    eval("document.getElementById('privacyBtn').click()");
    ASSERT_TRUE(pumpUntil([&] { return !screen->privacyCalls.empty(); }));
    EXPECT_FALSE(screen->privacyCalls[0]);
    eval("document.getElementById('sendResBtn').click()");
    // Nothing was typed in this test, so the address in the log can only come from the stored
    // preference.
    ASSERT_TRUE(waitLog("msgFromWebView=send-reader-resource   emailStr=a***@example.org"));
}

TEST_F(ViewerWebTest, HostileStoredAddressStaysText) {
    // Each piece would break a different kind of careless quoting: the quotes and the backslash a
    // script string, the closing script tag and the img an HTML parser, and U+2028 older
    // JavaScript, which takes it as a line end inside a string. The @ makes it count as an
    // address, so the confirming form is shown.
    const std::string evil = "a\"b'c\\d</script><img src=x onerror=\"window.pwned=1\">\u2028@x.org";
    ASSERT_TRUE(prefs.setString("email", evil));
    open("reader.html", "L/Cat");
    // textContent returns the characters as the page holds them, so finding the whole string
    // proves that nothing was dropped, escaped twice or turned into an element.
    EXPECT_NE(eval(PANEL_TEXT).find(evil), std::string::npos);
    EXPECT_EQ(eval("String(document.querySelectorAll('.modal-content img').length)"), "0");
    // An image's error handler runs some time after the image is inserted. Checking at once could
    // pass before the handler had its chance.
    pumpFor(0.2);
    EXPECT_EQ(eval("typeof window.pwned"), "undefined");
    eval("document.getElementById('sendResBtn').click()");
    ASSERT_TRUE(waitLog("emailStr=a***@x.org"));
}

TEST_F(ViewerWebTest, LinksPanelCentresShortListsAndHidesTheButtonWhenEmpty) {
    open("reader.html", "L/Cat");
    // Line breaks before the first link less its own, or before the end less the final one.
    const std::string leading =
        "(function(){var p = document.querySelector('.modal-content'); var n = 0, link = false;"
        " for (var c = p.firstChild; c; c = c.nextSibling) {"
        "   if (c.id && c.id.indexOf('localResLink') === 0) { link = true; break; }"
        "   if (c.tagName === 'BR') n++; }"
        " return String(n - 1);})()";
    // The field breaks is text because it is compared with what the counting script returns. With
    // 5 entries the script meets two BR children before localResLink0 and returns 2 - 1 = "1".
    struct Case {
        int n;
        std::string breaks;
    };
    for (const Case& c : std::vector<Case>{{0, "3"}, {1, "3"}, {5, "1"}, {6, "0"}, {9, "0"}}) {
        std::vector<std::string> entries;
        for (int i = 0; i < c.n; ++i)
            entries.push_back("Set/Unit " + std::to_string(i));
        // The empty list hides this button. Showing it again before each round makes the check
        // below read what this round's call did, not what the last one left behind.
        eval("document.getElementById('resourcesbtn').style.display = ''");
        screen->viewer.javascriptSetResourceLinksInReader(ReaderData{.includedResources = entries});
        EXPECT_EQ(eval(leading), c.breaks) << c.n << " entries";
        // The rounds reuse one page, so a count equal to c.n also shows that each call replaces
        // the earlier links instead of adding to them.
        EXPECT_EQ(eval("String(document.querySelectorAll('.modal-content a').length)"), std::to_string(c.n));
        EXPECT_EQ(eval("document.getElementById('resourcesbtn').style.display"), c.n == 0 ? "none" : "")
            << c.n << " entries";
    }
    // The loop ends with the nine-entry case, so these last checks read that list: ids count from
    // 0, and localResLink8 is its final link.
    EXPECT_EQ(eval("document.querySelector('.modal-content').style.fontSize"), "18px");
    EXPECT_EQ(eval("document.getElementById('localResLink8').className"), "resourceclose");
    // The link shows only what follows the slash: "Set/Unit 3" reads "Unit 3".
    EXPECT_EQ(eval("document.querySelector('#localResLink3 a').textContent"), "Unit 3");
}

TEST_F(ViewerWebTest, LinkOpensTheResourceOverlayAndOverlaysStackAndClose) {
    open("reader.html", "L/Cat");
    // The second entry has no slash, so its whole name is the label. Its quotes, tag and backslash
    // must show as plain characters.
    screen->viewer.javascriptSetResourceLinksInReader(
        ReaderData{.includedResources = std::vector<std::string>{"Worksheets/Unit 1", "Quote's \"<b>x\\"}});
    EXPECT_EQ(eval("document.querySelector('#localResLink0 a').textContent"), "Unit 1");
    EXPECT_EQ(eval("document.querySelector('#localResLink1 a').textContent"), "Quote's \"<b>x\\");
    EXPECT_EQ(eval("String(document.querySelectorAll('.modal-content b').length)"), "0");
    eval("document.querySelector('#localResLink0 a').click()");
    // The address is built around the full entry, folder included: resources/ + Worksheets/Unit 1
    // + /index.html. Only the label is shortened.
    ASSERT_TRUE(waitLog("javascriptIFrameOpenLocalResourceInReader(resources/Worksheets/Unit 1/index.html)"));
    ASSERT_TRUE(
        pumpUntil([&] { return eval("String(document.querySelectorAll('#resIframeDiv').length)") == "1"; }));
    EXPECT_EQ(eval("location.hash"), "") << "the link's own navigation is cancelled";
    EXPECT_EQ(eval("document.getElementById('resIframe').getAttribute('src')"),
              "resources/Worksheets/Unit 1/index.html");
    EXPECT_EQ(eval("document.body.lastElementChild.id"), "resIframeDiv");
    // The steps below pick the children by position, because two of them share the id resCloseBtn:
    // 0 is the dimmer, 1 the frame, 2 closes the overlay and 3 only hides it. A change in this
    // order changes what those clicks do.
    EXPECT_EQ(
        eval("(function(){var o = document.getElementById('resIframeDiv'); return Array.prototype.map.call("
             "o.children, function(c){return c.tagName + '#' + c.id;}).join(' ');})()"),
        "DIV# IFRAME#resIframe DIV#resCloseBtn DIV#resCloseBtn");
    // The frame loads its page on its own time after the overlay appears, so its text is polled
    // for.
    ASSERT_TRUE(pumpUntil([&] {
        return eval("String(document.getElementById('resIframe').contentDocument.body.textContent.trim())") ==
               "Worksheet for Unit 1.";
    }));

    eval("document.querySelector('#localResLink1 a').click()");
    // Overlays repeat the same ids. querySelectorAll finds them all, while getElementById would
    // give only the first, which here is the older overlay.
    ASSERT_TRUE(
        pumpUntil([&] { return eval("String(document.querySelectorAll('#resIframeDiv').length)") == "2"; }));
    EXPECT_EQ(eval("String(document.querySelectorAll('#resShowBtn').length)"), "2");

    // The newer overlay: hide, show again from its toggle, hide by the dimmer, then close.
    const std::string second = "document.querySelectorAll('#resIframeDiv')[1]";
    eval(second + ".children[3].click()");
    EXPECT_EQ(eval(second + ".style.display"), "none");
    eval("document.querySelectorAll('#resShowBtn')[1].click()");
    EXPECT_EQ(eval(second + ".style.display"), "block");
    eval(second + ".children[0].click()");
    EXPECT_EQ(eval(second + ".style.display"), "none");
    eval(second + ".children[2].click()");
    // Closing removes the newer overlay together with its show button, so both counts drop from 2
    // to 1. Hiding, by contrast, left the element in place with display none.
    EXPECT_EQ(eval("String(document.querySelectorAll('#resIframeDiv').length)"), "1");
    EXPECT_EQ(eval("String(document.querySelectorAll('#resShowBtn').length)"), "1");
}

// The overlay shows "resources/" + entry; an entry or a message that climbs out of the reader's
// folder with ".." reaches a page the view refuses, so nothing outside shows in the overlay.
TEST_F(ViewerWebTest, AResourceThatClimbsOutOfTheReadersFolderShowsNothing) {
    // The page really exists, so an empty overlay cannot be put down to a missing file.
    test::writeFile(dir / "elsewhere/index.html", "<html><body>elsewhere</body></html>");
    std::string climb;
    // Iterating a path yields its root as a part too. For a folder /a/b the parts are /, a and b,
    // which gives three "../": enough to cancel resources/, b and a and arrive at the root.
    for (auto part = WEB_FIXTURES.begin(); part != WEB_FIXTURES.end(); ++part)
        climb += "../";
    // relative_path() drops the leading root, so the target can be appended to the climb and still
    // name the same folder.
    climb += (dir / "elsewhere").relative_path().string();
    open("reader.html", "L/Cat");
    // The message is handed straight to the viewer, so this covers an url that did not come from
    // one of the panel's links.
    screen->viewer.onMessageReceived(*view(), WebViewMessage{"open-local-resource", {{"url", climb}}});
    ASSERT_TRUE(waitLog("webview navigation "));
    ASSERT_TRUE(pumpUntil([&] { return evalTrue("document.getElementById('resIframe')"); }));
    // This gives a page that was wrongly let through the time to load, so that the empty text
    // below means something.
    pumpFor(0.3);
    EXPECT_EQ(eval("String(document.getElementById('resIframe').contentDocument.body.textContent)"), "");
}

TEST_F(ViewerWebTest, SentAndFailedScriptsAndRetryAsksForAnAddress) {
    open("reader.html", "L/Cat");
    const std::string message = "On their way </script><b>bold</b> 'now' \"ok\" \\";
    // The script is run directly, so the panel's answer is tested without sending a request. The
    // message carries markup, quotes and a backslash, which must all stay text.
    eval(resourceSentScript(message, "ann@example.org"));
    EXPECT_EQ(eval(PANEL_TEXT), "Resource request sent!" + message + "ann@example.org");
    EXPECT_EQ(eval("document.querySelector('.modal-content #closeResBtn').className"), "close resourceclose");
    EXPECT_EQ(eval("String(document.querySelectorAll('.modal-content b').length)"), "0");

    // This runs on the panel that the sent script has just filled. Comparing the whole text shows
    // that nothing of the earlier message remains.
    eval(resourceFailedScript("ann@example.org"));
    EXPECT_EQ(eval(PANEL_TEXT), "There is an error sending resources toann@example.orgPlease try again.Ok");
    EXPECT_EQ(eval("document.getElementById('retrySendResource').type"), "button");
    eval("document.getElementById('retrySendResource').click()");
    ASSERT_TRUE(waitLog("refresh-resource-panel"));
    // The address was passed only to the two scripts and was not stored in the preferences, so the
    // refreshed panel is the entry form.
    ASSERT_TRUE(pumpUntil([&] { return evalTrue("document.getElementById('emailInput')"); }));
}

TEST_F(ViewerWebTest, PanelScriptsLeaveAPageWithoutAPanelAlone) {
    open("no_panel.html", std::nullopt);
    // The markup is compared before and after the four panel scripts, so even one added or changed
    // element in the body would show.
    const std::string before = eval("document.body.innerHTML");
    eval(resourcePanelScript(std::nullopt));
    eval(resourceLinksScript({"A"}));
    eval(resourceSentScript("m", "e@x"));
    eval(resourceFailedScript("e@x"));
    EXPECT_EQ(eval("document.body.innerHTML"), before);
}

}  // namespace
}  // namespace wf::viewertest
