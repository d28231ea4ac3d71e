// With gateEveryExit, every way out of the app waits for the grown-ups' question; without it,
// only the settings panel's links page has the question.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app_keys.h"
#include "engine/game_object.h"
#include "engine/input_field.h"
#include "engine/text.h"
#include "home/ui_icons_menu.h"
#include "home_fixture.h"
#include "platform/web_view.h"
#include "widgets/ui_popup.h"

namespace wf::test {
namespace {

// A page that only remembers whether it is shown.
class PlainWebView final : public WebView {
  public:
    // Holds shows and hides in the order they came, and no other call, so a test can compare the
    // whole sequence; a test clears it first to drop what came before.
    std::vector<std::string> calls;
    void setAllowFileAccessFromFileURLs(bool) override {}
    void setBouncesEnabled(bool) override {}
    void setBackgroundColor(WebViewColor) override {}
    void setFrame(ScreenRect) override {}
    void setReferenceRect(std::function<std::optional<ScreenRect>()>) override {}
    void load(const std::string&, bool, const std::string&) override {}
    void show(const WebViewTransition&) override { calls.push_back("show"); }
    void hide(const WebViewTransition&) override { calls.push_back("hide"); }
    void evaluateJavaScript(const std::string&, std::function<void(const std::string&)>) override {}
    bool isClosed() const override { return false; }
    std::string description() const override { return "plain"; }
};

class PlainWebViewPlatform final : public WebViewPlatform {
  public:
    // Not owned. It points at the view created last and is valid only as long as whoever received
    // that view from create() keeps it.
    PlainWebView* last = nullptr;
    void setWebContentsDebuggingEnabled(bool) override {}
    void setAllowAutoPlay(bool) override {}
    void setAllowInlinePlay(bool) override {}
    bool isWebViewSupported() const override { return true; }
    std::unique_ptr<WebView> create() override {
        auto view = std::make_unique<PlainWebView>();
        // The raw pointer is taken before the return hands ownership to the caller; afterwards the
        // local unique_ptr no longer holds the view.
        last = view.get();
        return view;
    }
    std::string persistentDataUrl(const std::string& relativePath) const override {
        return "file:///" + relativePath;
    }
    std::string assetUrl(const std::string& relativePath) const override { return "file:///" + relativePath; }
};

// One row of the table that the gated and the ungated test both walk. The url is compared with the
// complete list of opened links, so it must match to the letter, escapes included.
struct WayOut {
    const char* name;
    std::function<void()> take;
    const char* url;
};

// The gated and ungated tests share one list of ways out, so a way added to it is checked under
// both settings. Its lambdas capture the fixture and must run while the test is alive.
class ExitGateTest : public HomeTest {
  protected:
    // Each way out of the app, as a user takes it, and where it leads.
    std::vector<WayOut> waysOut() {
        // The comma operator puts two steps into one lambda: the click that brings up the popup,
        // then the OK that accepts it. Entries without popupOk() have no popup to accept. The
        // reader's link comes last because it leaves a page open, which the earlier entries should
        // not find.
        return {
            {"left menu website", [this] { menu->links().onLeftMainIconClicked(), popupOk(); },
             "https://example.org/home"},
            {"left menu privacy", [this] { menu->links().onPrivacyPolicyClicked(true), popupOk(); },
             "https://example.org/privacy"},
            {"left menu terms", [this] { menu->links().onTermsClicked(true), popupOk(); },
             "https://example.org/terms"},
            {"privacy from the reader", [this] { menu->links().onPrivacyPolicyClicked(false); },
             "https://example.org/privacy"},
            {"settings contact mail", [this] { settingsContactMail(); },
             "mailto:help@example.org?subject=Rivadiv%20user%3A%20Ann&body=Hi"},
            {"link out of a reader's page",
             [this] { followReaderLink("https://example.org/away"), popupOk(); }, "https://example.org/away"},
        };
    }
    void start(bool gateEveryExit) {
        withNetwork = false;
        build([this, gateEveryExit](AppConfig& c, AppServices& s) {
            s.webViews = pages;
            c.gateEveryExit = gateEveryExit;
            c.supportEmail = "help@example.org";
        });
        frames(2);
        // The keys here are pressed on the home screen; the splash would take them.
        find("Home/Splash")->setActive(false);
        // The parse result is dereferenced unchecked, so the text built here must be a valid
        // manifest. Its only reader, L/A, is the one the tests launch.
        const ReadersManifest manifest =
            *ReadersManifest::fromJsonText(catalogueText("1", {{"L/A", "c1.png"}}));
        menu->useCatalogue(manifest, buildDataTree(manifest));
    }
    // What the view does with a link of the page that leads outside the reader.
    void followReaderLink(const std::string& url) {
        // A page that is already open is used again, so calling this twice does not launch the
        // reader a second time.
        if (!menu->readerView().webView) {
            menu->Launch("file:///reader/index.html", 1.67f, std::string("L/A"));
            frames(2);
        }
        // A failed ASSERT returns from this helper only, not from the test that called it. It
        // still keeps the next line from dereferencing null.
        ASSERT_NE(pages.last, nullptr);
        // Calls the view's own callback directly, with the view as its argument, since the plain
        // page never navigates and so would never refuse a link itself.
        pages.last->onNavigationRefused(*pages.last, url);
    }
    // Presses OK on the popup and lets it pop out.
    void popupOk() {
        popup->onOkPressed();
        frames(20);
    }
    // Sends the contact form as a user would. Clicks are only queued, so each needs a frame before
    // its effect can be relied on. The name ends up in the mail's subject, where "user: Ann" is
    // escaped to "user%3A%20Ann", and the message becomes the body; the address typed here does
    // not appear in the expected link.
    void settingsContactMail() {
        menu->links().openSettingsPanel();
        frames(45);
        engine->queueClick(find("Home/Settings/overlay/panel/tabs/contact"));
        frames(1);
        find("Home/Settings/overlay/panel/pages/contact/name")->getComponent<InputField>()->setText("Ann");
        find("Home/Settings/overlay/panel/pages/contact/email")->getComponent<InputField>()->setText("a@b");
        find("Home/Settings/overlay/panel/pages/contact/message")->getComponent<InputField>()->setText("Hi");
        engine->queueClick(find("Home/Settings/overlay/panel/pages/contact/send"));
        frames(1);
    }

    // Delete mode asks first only with the setting, and only on the way in; Ctrl+Q likewise.
    void checkDeleteModeAndQuit(bool gated) {
        // The one flag sets up the app and also picks the expectations below, so both tests run
        // the same steps.
        start(gated);
        GameObject* deleteBtn = find("Home/leftPanel/delete");
        menu->onDeletePressed(deleteBtn);
        if (gated) {
            frames(45);
            ASSERT_TRUE(grownUpsQuestionShown());
            EXPECT_EQ(find("Home/Settings/overlay/panel/pages/gate/purpose")->getComponent<Text>()->text,
                      "to remove readers");
            // The press alone must not switch the mode on; only the correct answer that follows
            // does. Without the gate, the mode is on as soon as onDeletePressed() returns.
            EXPECT_FALSE(menu->inDeleteMode());
            answerGrownUpsQuestion(true);
        }
        EXPECT_TRUE(menu->inDeleteMode());
        // The second press leaves delete mode. The frames after it give a question time to appear,
        // so its absence means something.
        menu->onDeletePressed(deleteBtn);
        frames(45);
        EXPECT_FALSE(grownUpsQuestionShown());
        EXPECT_FALSE(menu->inDeleteMode());
        int quits = 0;
        pressQuitKey(engine->root(), [&] { ++quits; });
        // Checked without running a frame: ungated, the callback has already run inside
        // pressQuitKey(), while gated it is held back and the count stays 0.
        EXPECT_EQ(quits, gated ? 0 : 1);
    }

    PlainWebViewPlatform pages;
};

TEST_F(ExitGateTest, EveryWayOutWaitsForACorrectAnswer) {
    start(true);
    for (const WayOut& way : waysOut()) {
        SCOPED_TRACE(way.name);
        // Emptied for each way, because the check below compares the entire list and a link left
        // from the previous way would fail it.
        facts.opened.clear();
        way.take();
        frames(45);
        ASSERT_TRUE(grownUpsQuestionShown());
        EXPECT_TRUE(facts.opened.empty());
        // A wrong answer keeps the link closed and asks again.
        answerGrownUpsQuestion(false);
        EXPECT_TRUE(grownUpsQuestionShown());
        EXPECT_TRUE(facts.opened.empty());
        answerGrownUpsQuestion(true);
        // Comparing with a one-element list also proves that the link opened just once, although
        // the question was answered twice.
        EXPECT_EQ(facts.opened, std::vector<std::string>{way.url});
        // The question is a page of the settings overlay, so the overlay has to be gone before the
        // next way out starts from the home screen.
        EXPECT_FALSE(find("Home/Settings/overlay")->activeSelf());
    }
}

TEST_F(ExitGateTest, ClosingTheQuestionKeepsTheAppClosedAndTheHomeScreenUsable) {
    start(true);
    menu->links().onPrivacyPolicyClicked(false);
    frames(45);
    ASSERT_TRUE(grownUpsQuestionShown());
    engine->queueClick(find("Home/Settings/overlay/panel/close"));
    frames(20);
    EXPECT_FALSE(find("Home/Settings/overlay")->activeSelf());
    EXPECT_TRUE(facts.opened.empty());
    // The panel opens normally afterwards, with its tabs.
    menu->links().openSettingsPanel();
    frames(1);
    // The question and the settings share one panel, so this checks that closing the question did
    // not leave the panel without its tabs.
    EXPECT_TRUE(find("Home/Settings/overlay/panel/tabs")->activeSelf());
}

TEST_F(ExitGateTest, TheOpenReadersPageStepsAsideWhileTheQuestionIsUp) {
    start(true);
    menu->Launch("file:///reader/index.html", 1.67f, std::string("L/A"));
    frames(2);
    PlainWebView* page = pages.last;
    ASSERT_NE(page, nullptr);
    page->calls.clear();
    // The page's own privacy link: the page hides, the question comes up over the screen.
    menu->links().onPrivacyPolicyClicked(false);
    // No frame has run since the click, so the page must hide within the call itself, not when the
    // question has finished appearing.
    EXPECT_EQ(page->calls, std::vector<std::string>{"hide"});
    frames(45);
    answerGrownUpsQuestion(true);
    EXPECT_EQ(page->calls, (std::vector<std::string>{"hide", "show"}));
    EXPECT_EQ(facts.opened, std::vector<std::string>{"https://example.org/privacy"});

    // Closed unanswered: the page comes back and nothing opens.
    facts.opened.clear();
    page->calls.clear();
    menu->links().onPrivacyPolicyClicked(false);
    frames(45);
    engine->queueClick(find("Home/Settings/overlay/panel/close"));
    frames(20);
    EXPECT_EQ(page->calls, (std::vector<std::string>{"hide", "show"}));
    EXPECT_TRUE(facts.opened.empty());
}

TEST_F(ExitGateTest, WithoutTheSettingOnlyTheLinksPageAsks) {
    start(false);
    for (const WayOut& way : waysOut()) {
        SCOPED_TRACE(way.name);
        facts.opened.clear();
        way.take();
        // Looked at straight after the way is taken, with no further frames and no answer given.
        // The frames that follow allow a late question to show up and be caught.
        EXPECT_EQ(facts.opened, std::vector<std::string>{way.url});
        frames(20);
        EXPECT_FALSE(grownUpsQuestionShown());
    }
}

TEST_F(ExitGateTest, EscapeClosesWhatIsOnTopAndCtrlQQuitsBehindTheQuestion) {
    start(true);
    GameObject* root = engine->root();
    // With nothing open the key is not consumed, which the false result reports; the later presses
    // return true because something on top took them.
    EXPECT_FALSE(pressCancelKey(root));

    // A popup with Cancel is cancelled; one without keeps the key and stays up.
    menu->links().onLeftMainIconClicked();
    frames(45);
    EXPECT_TRUE(pressCancelKey(root));
    frames(20);
    EXPECT_FALSE(popup->m_overlay->activeSelf());
    EXPECT_FALSE(grownUpsQuestionShown());
    // The empty cancel caption makes this a popup without Cancel: the key press still returns
    // true, yet the overlay stays up until popupOk() removes it. It has to go before the settings
    // panel can be the thing on top.
    popup->show(
        "Note", "Only OK", [] {}, "Ok", {}, "");
    frames(45);
    EXPECT_TRUE(pressCancelKey(root));
    frames(20);
    EXPECT_TRUE(popup->m_overlay->activeSelf());
    popupOk();

    // The settings panel, and the question in front of a way out, close as their close button does.
    menu->links().openSettingsPanel();
    frames(45);
    EXPECT_TRUE(pressCancelKey(root));
    frames(20);
    EXPECT_FALSE(find("Home/Settings/overlay")->activeSelf());
    menu->links().onPrivacyPolicyClicked(false);
    frames(45);
    ASSERT_TRUE(grownUpsQuestionShown());
    EXPECT_TRUE(pressCancelKey(root));
    frames(20);
    EXPECT_FALSE(grownUpsQuestionShown());
    EXPECT_TRUE(facts.opened.empty());

    int quits = 0;
    // The callback is kept while the question is up, so the count is 0 after 45 frames and becomes
    // 1 with the correct answer.
    pressQuitKey(root, [&] { ++quits; });
    frames(45);
    ASSERT_TRUE(grownUpsQuestionShown());
    EXPECT_EQ(find("Home/Settings/overlay/panel/pages/gate/purpose")->getComponent<Text>()->text,
              "to close the app");
    EXPECT_EQ(quits, 0);
    answerGrownUpsQuestion(true);
    EXPECT_EQ(quits, 1);
}

TEST_F(ExitGateTest, WithTheSettingDeleteModeAndQuittingWaitForTheQuestion) {
    checkDeleteModeAndQuit(true);
}

TEST_F(ExitGateTest, WithoutItDeleteModeAndQuittingGoAtOnce) {
    checkDeleteModeAndQuit(false);
}

}  // namespace
}  // namespace wf::test
