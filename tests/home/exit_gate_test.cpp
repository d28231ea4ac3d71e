// With gateEveryExit, every way out of the app waits for the grown-ups' question; without it,
// only the settings panel's links page has the question.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/input_field.h"
#include "home/ui_icons_menu.h"
#include "home_fixture.h"
#include "widgets/ui_popup.h"

namespace wf::test {
namespace {

struct WayOut {
    const char* name;
    std::function<void()> take;
    const char* url;
};

class ExitGateTest : public HomeTest {
  protected:
    // Each way out of the app, as a user takes it, and where it leads.
    std::vector<WayOut> waysOut() {
        return {
            {"left menu website", [this] { menu->onLeftMainIconClicked(), popupOk(); },
             "https://example.org/home"},
            {"left menu privacy", [this] { menu->onPrivacyPolicyClicked(true), popupOk(); },
             "https://example.org/privacy"},
            {"left menu terms", [this] { menu->onTermsClicked(true), popupOk(); },
             "https://example.org/terms"},
            {"privacy from the reader", [this] { menu->onPrivacyPolicyClicked(false); },
             "https://example.org/privacy"},
            {"settings contact mail", [this] { settingsContactMail(); },
             "mailto:help@example.org?subject=Rivadiv%20user%3A%20Ann&body=Hi"},
        };
    }
    void start(bool gateEveryExit) {
        withNetwork = false;
        build([gateEveryExit](AppConfig& c, AppServices&) {
            c.gateEveryExit = gateEveryExit;
            c.supportEmail = "help@example.org";
        });
        frames(2);
        menu->readersManifest = *ReadersManifest::fromJsonText(catalogueText("1", {{"L/A", "c1.png"}}));
    }
    // Presses OK on the popup and lets it pop out.
    void popupOk() {
        popup->onOkPressed();
        frames(20);
    }
    void settingsContactMail() {
        menu->openSettingsPanel();
        frames(45);
        engine->queueClick(find("Home/Settings/overlay/panel/tabs/contact"));
        frames(1);
        find("Home/Settings/overlay/panel/pages/contact/name")->getComponent<InputField>()->setText("Ann");
        find("Home/Settings/overlay/panel/pages/contact/email")->getComponent<InputField>()->setText("a@b");
        find("Home/Settings/overlay/panel/pages/contact/message")->getComponent<InputField>()->setText("Hi");
        engine->queueClick(find("Home/Settings/overlay/panel/pages/contact/send"));
        frames(1);
    }
};

TEST_F(ExitGateTest, EveryWayOutWaitsForACorrectAnswer) {
    start(true);
    for (const WayOut& way : waysOut()) {
        SCOPED_TRACE(way.name);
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
        EXPECT_EQ(facts.opened, std::vector<std::string>{way.url});
        EXPECT_FALSE(find("Home/Settings/overlay")->activeSelf());
    }
}

TEST_F(ExitGateTest, ClosingTheQuestionKeepsTheAppClosedAndTheHomeScreenUsable) {
    start(true);
    menu->onPrivacyPolicyClicked(false);
    frames(45);
    ASSERT_TRUE(grownUpsQuestionShown());
    engine->queueClick(find("Home/Settings/overlay/panel/close"));
    frames(20);
    EXPECT_FALSE(find("Home/Settings/overlay")->activeSelf());
    EXPECT_TRUE(facts.opened.empty());
    // The panel opens normally afterwards, with its tabs.
    menu->openSettingsPanel();
    frames(1);
    EXPECT_TRUE(find("Home/Settings/overlay/panel/tabs")->activeSelf());
}

TEST_F(ExitGateTest, WithoutTheSettingOnlyTheLinksPageAsks) {
    start(false);
    for (const WayOut& way : waysOut()) {
        SCOPED_TRACE(way.name);
        facts.opened.clear();
        way.take();
        EXPECT_EQ(facts.opened, std::vector<std::string>{way.url});
        frames(20);
        EXPECT_FALSE(grownUpsQuestionShown());
    }
}

}  // namespace
}  // namespace wf::test
