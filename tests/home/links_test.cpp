// The left menu's links and the settings button.

#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "engine/text.h"
#include "home/settings_panel_view.h"
#include "home/ui_icons_menu.h"
#include "home_fixture.h"
#include "widgets/ui_popup.h"

namespace wf::test {
namespace {

// Takes the settings panel's place and writes down the calls in their order. Its askGrownUp()
// calls neither callback, so a question put to it stays unanswered.
class RecordingSettings : public Cloneable<RecordingSettings, SettingsPanelView> {
  public:
    std::vector<std::string> calls;
    void Show() override { calls.push_back("Show"); }
    void showPanel(int panelIdx) override { calls.push_back("showPanel " + std::to_string(panelIdx)); }
    void askGrownUp(const std::string&, Callback, Callback) override { calls.push_back("askGrownUp"); }
};

class LinksTest : public HomeTest {
  protected:
    void SetUp() override {
        withNetwork = false;
        build();
        frames(2);
        const ReadersManifest manifest =
            *ReadersManifest::fromJsonText(catalogueText("1", {{"L/A", "c1.png"}}));
        // Hands the catalogue over directly, without a download, so the menu has the sample links
        // that catalogueText() writes.
        menu->useCatalogue(manifest, buildDataTree(manifest));
    }
    void press(bool ok) {
        if (ok)
            popup->onOkPressed();
        else
            popup->onCancelPressed();
        frames(20, 0.05);  // the action runs once the panel has popped out
    }
};

TEST_F(LinksTest, LinksAskFirstAndOpenOnOk) {
    struct Case {
        std::function<void()> click;
        std::string body, url;
    };
    // The argument `true` asks for the question first; the test after this one passes `false` and
    // gets the page at once.
    const std::vector<Case> cases{
        {[&] { menu->links().onLeftMainIconClicked(); }, "Will you like to visit our main support site now?",
         "https://example.org/home"},
        {[&] { menu->links().onPrivacyPolicyClicked(true); },
         "Will you like to visit our privacy policy page now?", "https://example.org/privacy"},
        {[&] { menu->links().onTermsClicked(true); },
         "Will you like to visit our terms and conditions page now?", "https://example.org/terms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Cleared for each case, so the comparison at the end of the loop sees this link alone.
        facts.opened.clear();
        c.click();
        EXPECT_EQ(popup->m_titleText->text, "Visit Website");
        EXPECT_EQ(popup->m_bodyText->text, c.body);
        EXPECT_TRUE(popup->m_cancelBtn->activeSelf());
        // The question is up but nothing may be opened before it is answered.
        EXPECT_TRUE(facts.opened.empty());
        press(false);
        EXPECT_TRUE(facts.opened.empty());
        // The same link is clicked again after a Cancel, which shows that a refusal does not block
        // the next try. The list must then hold exactly one address.
        c.click();
        press(true);
        EXPECT_EQ(facts.opened, std::vector<std::string>{c.url});
    }
    EXPECT_TRUE(log->contains("readersManifest.homeUrl=https://example.org/home"));
    EXPECT_TRUE(log->contains("readersManifest.termsUrl=https://example.org/terms"));
}

TEST_F(LinksTest, PrivacyFromTheReaderOpensWithoutAQuestion) {
    menu->links().onPrivacyPolicyClicked(false);
    EXPECT_EQ(facts.opened, std::vector<std::string>{"https://example.org/privacy"});
    // The overlay stays hidden, so the address came from the click itself and not from a popup
    // that was answered.
    EXPECT_FALSE(popup->m_overlay->activeSelf());
}

TEST_F(LinksTest, AbsentLinksDoNothing) {
    // A catalogue with a reader but no link fields at all; it replaces the one from SetUp.
    const ReadersManifest manifest = *ReadersManifest::fromJsonText(R"({"readers":[{"id":"L/A"}]})");
    menu->useCatalogue(manifest, buildDataTree(manifest));
    menu->links().onLeftMainIconClicked();
    // This path has no question to stop it, so an absent address has to be caught before the
    // opening.
    menu->links().onPrivacyPolicyClicked(false);
    menu->links().onTermsClicked(true);
    EXPECT_FALSE(popup->m_overlay->activeSelf());
    EXPECT_TRUE(facts.opened.empty());
    // The message shows that the click did reach its handler, which then had nothing to open.
    EXPECT_TRUE(log->contains("readersManifest.privacyUrl="));
    for (const auto& link : menu->getContactLinks())
        EXPECT_FALSE(link);
}

TEST_F(LinksTest, ContactLinksInTheSettingsPanelsOrder) {
    // The links are told apart by position alone, so a changed order would put an address under
    // the wrong entry.
    const auto links = menu->getContactLinks();
    EXPECT_EQ(links[0], "queries@example.org");
    EXPECT_EQ(links[1], "care@example.org");
    EXPECT_EQ(links[2], "https://example.org/home");
    EXPECT_EQ(links[3], "https://example.org/privacy");
    EXPECT_EQ(links[4], "https://example.org/terms");
}

TEST_F(LinksTest, SettingsButtonOpensThePanelOnItsLinksPageBehindTheQuestion) {
    ASSERT_FALSE(find("Home/Settings/overlay")->activeSelf());
    // A queued click is delivered by the engine's next frame, hence the single frame after it.
    engine->queueClick(find("Home/leftPanel/settings"));
    frames(1);
    EXPECT_TRUE(find("Home/Settings/overlay")->activeSelf());
    EXPECT_TRUE(find("Home/Settings/overlay/panel/pages/gate")->activeSelf());
    // The links page has been asked for but stays hidden while the gate page is up.
    EXPECT_FALSE(find("Home/Settings/overlay/panel/pages/links")->activeSelf());
    // The name appears in the warning for a scene without a panel, so its absence shows that a
    // panel was found.
    EXPECT_FALSE(log->contains("openSettingsPanel")) << log->text();

    // The order of the calls: open, then select the links page.
    auto* settings = engine->createObject("settings")->addComponent<RecordingSettings>();
    // The parts are copied, changed and attached again, which points the same menu at the recorder
    // while the rest of the scene stays as it was.
    HomeScreenParts parts = menu->parts();
    parts.settingsPanel = settings;
    menu->attach(parts);
    engine->queueClick(find("Home/leftPanel/settings"));
    frames(1);
    EXPECT_EQ(settings->calls, (std::vector<std::string>{"Show", "showPanel 3"}));
}

TEST_F(LinksTest, SettingsButtonWithoutAPanelOnlyWarns) {
    HomeScreenParts parts = menu->parts();
    // Clears the panel in the copy; the menu loses it only through the attach() that follows.
    parts.settingsPanel.reset();
    menu->attach(parts);
    menu->links().openSettingsPanel();
    EXPECT_TRUE(log->contains("openSettingsPanel: no settings panel in this scene")) << log->text();
}

}  // namespace
}  // namespace wf::test
