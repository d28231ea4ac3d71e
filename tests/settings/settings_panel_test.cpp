/*
 * Drives the settings panel by direct calls and by simulated clicks, then checks the pages,
 * colours, texts, stored values and opened addresses that result. A fresh panel is built for each
 * test by the shared fixture, and its manual clock moves only when frames() or a helper built on
 * it ticks the engine. A click is queued by object path and takes one frame, while calls such as
 * showPanel are checked with no frame in between. What leaves the panel is read back from the
 * in-memory preferences, the recorded addresses and screens, and the log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/storage_layout.h"
#include "engine/image.h"
#include "engine/input_field.h"
#include "engine/text.h"
#include "settings_fixture.h"

namespace wf::test {
namespace {

// The object must carry an Image, since the component is used without a null check; the tab and
// layout buttons passed here do.
Color colourOf(GameObject* obj) {
    return obj->getComponent<Image>()->color;
}

using SettingsPanelTest = SettingsTest;

TEST_F(SettingsPanelTest, ShowOpensOnTheLinksPageBehindTheQuestion) {
    EXPECT_FALSE(overlay()->activeSelf());
    panel->Show();
    // No frame has run yet, so Show itself must switch the overlay on, fill the title and put up
    // the question.
    EXPECT_TRUE(overlay()->activeSelf());
    EXPECT_EQ(panel->m_titleTxt->text, "Settings");
    EXPECT_EQ(panel->m_linksPage.get(), page(UISettingsPanel::DEFAULT_PANEL));
    EXPECT_TRUE(gate()->activeSelf());
    EXPECT_FALSE(page(3)->activeSelf());
    // The panel pops in from nothing.
    EXPECT_EQ(panel->m_panel->localScale().x, 0);
    // 50 frames of 0.05 s make 2.5 s, enough for the pop-in to reach full size.
    frames(50);
    EXPECT_FLOAT_EQ(panel->m_panel->localScale().x, 1);
}

// The about page's two ways to the lesson screens open only once the question is answered.
TEST_F(SettingsPanelTest, TheAboutPagesLessonScreensWaitForTheQuestion) {
    panel->Show();
    press("Settings/overlay/panel/tabs/about");
    ASSERT_TRUE(gate()->activeSelf());
    EXPECT_FALSE(page(2)->activeSelf());
    // press() finds the button although its page is hidden, so the click really is queued; a
    // hidden button must not act on it.
    press("Settings/overlay/panel/pages/about/lessonPackages");
    EXPECT_TRUE(navigator.shown.empty()) << "reached behind the question";

    // The question is drawn at random, so the answer is worked out from it: adultQn holds dividend
    // and divisor, and 24 with 6 gives the keys "4" and "OK". The quotient is one digit, which
    // matters because each string names one keypad key.
    keys({std::to_string(panel->adultQn[0] / panel->adultQn[1]), "OK"});
    ASSERT_TRUE(page(2)->activeSelf());
    press("Settings/overlay/panel/pages/about/lessonPackages");
    press("Settings/overlay/panel/pages/about/lessonMenu");
    EXPECT_EQ(navigator.shown, (std::vector<std::string>{"lessons", "menu"}));
}

TEST_F(SettingsPanelTest, TabColoursAndPagesForEachSelection) {
    panel->Show();
    // The about page (2, with the ways to the lesson screens), the links page (3) and the Library
    // page (4) stay hidden behind the question when selected.
    const struct {
        // The cases run on one panel without a reset, so each also checks that the previous
        // selection is undone: -1 must take down the question that 4 put up. -1 and 5 lie outside
        // the five pages and show neither page nor question, and the final 1 checks that a valid
        // selection still works after them.
        int idx;
        std::vector<bool> pagesShown;
        bool gateShown;
    } cases[] = {
        {0, {true, false, false, false, false}, false},  {1, {false, true, false, false, false}, false},
        {2, {false, false, false, false, false}, true},  {3, {false, false, false, false, false}, true},
        {4, {false, false, false, false, false}, true},  {-1, {false, false, false, false, false}, false},
        {5, {false, false, false, false, false}, false}, {1, {false, true, false, false, false}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("idx " + std::to_string(c.idx));
        panel->showPanel(c.idx);
        for (int i = 0; i < 5; ++i) {
            // For -1 and 5 no tab index matches, so all five tabs must have the unselected colour.
            EXPECT_EQ(colourOf(panel->m_TabBtns[static_cast<size_t>(i)].get()),
                      i == c.idx ? UISettingsPanel::SELECTED_COLOR : UISettingsPanel::UNSELECTED_COLOR)
                << "tab " << i;
            EXPECT_EQ(page(i)->activeSelf(), c.pagesShown[static_cast<size_t>(i)]) << "page " << i;
        }
        EXPECT_EQ(gate()->activeSelf(), c.gateShown);
    }
}

TEST_F(SettingsPanelTest, TabButtonsSelectTheirOwnPage) {
    panel->Show();
    frames(1);
    press("Settings/overlay/panel/tabs/contact");
    EXPECT_TRUE(page(1)->activeSelf());
    EXPECT_FALSE(gate()->activeSelf());
    press("Settings/overlay/panel/tabs/links");
    EXPECT_TRUE(gate()->activeSelf());
    EXPECT_FALSE(page(3)->activeSelf());
}

TEST_F(SettingsPanelTest, LayoutButtonsFollowTheStoredRows) {
    const struct {
        std::optional<int64_t> stored;
        // An absent value counts as one row. Of the stored values only 1 selects the single row; 0
        // and 7 select the double row just as 2 does.
        bool singleSelected;
    } cases[] = {{std::nullopt, true}, {1, true}, {2, false}, {0, false}, {7, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        // The preferences outlive each case, so the key is removed first; removing a key that is
        // absent must succeed too.
        ASSERT_TRUE(prefs.deleteKey(std::string(PREF_DISPLAY_ROWS)));
        if (c.stored) {
            ASSERT_TRUE(prefs.setInt(std::string(PREF_DISPLAY_ROWS), *c.stored));
        }
        // Selecting the display page reads the stored value again, even while the overlay is
        // hidden.
        panel->showPanel(0);
        EXPECT_EQ(colourOf(panel->m_displaySingleRowBtn.get()),
                  c.singleSelected ? UISettingsPanel::SELECTED_COLOR : UISettingsPanel::UNSELECTED_COLOR);
        EXPECT_EQ(colourOf(panel->m_displayDoubleRowBtn.get()),
                  c.singleSelected ? UISettingsPanel::UNSELECTED_COLOR : UISettingsPanel::SELECTED_COLOR);
    }
}

TEST_F(SettingsPanelTest, TheDoubleRowsButtonStoresTwoClosesAndIsSelectedNextTime) {
    panel->Show();
    frames(50);
    panel->showPanel(0);
    press("Settings/overlay/panel/pages/display/twoRows");
    // The value is already stored one frame after the click, before the panel has finished
    // closing.
    EXPECT_EQ(prefs.getInt(std::string(PREF_DISPLAY_ROWS)), 2);
    runUntilClosed();

    panel->Show();
    // Show opens on the links page, so the display page has to be selected again.
    panel->showPanel(0);
    EXPECT_EQ(colourOf(panel->m_displayDoubleRowBtn.get()), UISettingsPanel::SELECTED_COLOR);
    frames(50);
    press("Settings/overlay/panel/pages/display/oneRow");
    EXPECT_EQ(prefs.getInt(std::string(PREF_DISPLAY_ROWS)), 1);
    runUntilClosed();
}

TEST_F(SettingsPanelTest, CloseHidesTheOverlayAfterThePopOutThenCallsBack) {
    panel->Show();
    frames(50);
    bool called = false;
    panel->Close([&] {
        // The callback must find the overlay already hidden, which fixes the order: hide first,
        // then call.
        EXPECT_FALSE(overlay()->activeSelf());
        called = true;
    });
    frames(5);  // 0.25 s of the 0.5 s pop-out
    EXPECT_TRUE(overlay()->activeSelf());
    EXPECT_FALSE(called);
    runUntilClosed();
    // runUntilClosed stops at the first frame that finds the overlay hidden, so the callback must
    // have run by the end of that same frame.
    EXPECT_TRUE(called);
}

TEST_F(SettingsPanelTest, TheCloseButtonClosesThePanel) {
    panel->Show();
    frames(50);
    press("Settings/overlay/panel/close");
    runUntilClosed();
    EXPECT_TRUE(facts.opened.empty());
}

TEST_F(SettingsPanelTest, SendButtonShownExactlyWhenTheFormIsComplete) {
    const struct {
        // All three fields must be filled, and the email needs no more than an "@" somewhere: "@"
        // alone passes, "a" does not.
        std::string name, email, message;
        bool shown;
    } cases[] = {
        {"Ann", "a@", "Hi", true},
        {"Ann", "a", "Hi", false},
        {"Ann", "", "Hi", false},
        {"", "ann@example.org", "Hi", false},
        {"Ann", "ann@example.org", "", false},
        {"Ann", "@", "Hi", true},
        {"Ann", "ann@example.org", "Hi", true},
    };
    panel->Show();
    panel->showPanel(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + "|" + c.email + "|" + c.message);
        // The inputs report their own changes to the panel.
        panel->m_contactUsName->setText(c.name);
        panel->m_contactUsEmail->setText(c.email);
        panel->m_contactUsMsg->setText(c.message);
        EXPECT_EQ(panel->m_contactUsBtn->activeSelf(), c.shown);
    }
    // Removing the "@" hides the button again, and the page reflows at once.
    panel->m_contactUsEmail->setText("a@");
    // Name and message are still filled from the last case, so only the email decides from here
    // on.
    ASSERT_TRUE(panel->m_contactUsBtn->activeSelf());
    const float sendY = panel->m_contactUsBtn->localPosition().y;
    EXPECT_LT(sendY, panel->m_contactUsMsg->gameObject()->localPosition().y);
    // This turns "a@" into "a". No frame follows, so the button must be hidden within the call
    // itself.
    panel->m_contactUsEmail->deleteBackward();
    EXPECT_FALSE(panel->m_contactUsBtn->activeSelf());
}

TEST_F(SettingsPanelTest, ContactMailGoesToTheSupportAddressWithEscapedSubjectAndBody) {
    const struct {
        // In a mailto address a plus sign is literal, so blanks must arrive as %20. Traced
        // through, "1+1 & more", a line break and "bye" become 1%2B1%20%26%20more%0Abye.
        std::string name, message, url;
    } cases[] = {
        {"Ann Lee", "Hi there",
         "mailto:support@example.org?subject=Rivadiv%20user%3A%20Ann%20Lee&body=Hi%20there"},
        // A plus sign stays a plus sign; a line break and an ampersand cannot end the body early.
        {"C+ fan", "1+1 & more\nbye",
         "mailto:support@example.org?subject=Rivadiv%20user%3A%20C%2B%20fan"
         "&body=1%2B1%20%26%20more%0Abye"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The comparison below is with the whole list, so addresses from the previous case must go
        // first.
        facts.opened.clear();
        panel->Show();
        frames(50);
        panel->showPanel(1);
        panel->m_contactUsName->setText(c.name);
        panel->m_contactUsEmail->setText("parent@example.net");
        panel->m_contactUsMsg->setText(c.message);
        press("Settings/overlay/panel/pages/contact/send");
        EXPECT_EQ(facts.opened, std::vector<std::string>{c.url});
        // The address typed into the form is only a condition for sending.
        EXPECT_EQ(facts.opened.front().find("parent@"), std::string::npos);
        // Sending also closes the panel; waiting for that lets the next case start from a hidden
        // overlay.
        runUntilClosed();
    }
}

TEST_F(SettingsPanelTest, TheLinksPageShowsTheCatalogueAddressesAndOpensThem) {
    panel->Show();
    // The labels are filled as soon as the page is selected, while the question still hides it.
    EXPECT_EQ(panel->m_linkQueries->text,
              "Questions about the books: <color=#3333FF>books@example.org</color>");
    EXPECT_EQ(panel->m_linkCustomerService->text,
              "Customer service: <color=#3333FF>care@example.org</color>");
    const std::string websiteText = panel->m_linkWebsite->text;

    // Changed after Show, so the subjects expected below prove that the product name is read later
    // than the labels are filled.
    facts.product = "Wren Fold";
    panel->adultVerCallback();  // as a correct answer does
    ASSERT_TRUE(page(3)->activeSelf());
    frames(50);
    press("Settings/overlay/panel/pages/links/queries");
    press("Settings/overlay/panel/pages/links/customerService");
    press("Settings/overlay/panel/pages/links/website");
    // The product name's own blank and the subject's last blank both arrive as %20.
    EXPECT_EQ(facts.opened, (std::vector<std::string>{
                                "mailto:books@example.org?subject=Wren%20Fold%20Customer%20",
                                "mailto:care@example.org?subject=Wren%20Fold%20Customer%20",
                                "https://example.org/home",
                            }));
    EXPECT_EQ(panel->m_linkWebsite->text, websiteText);

    // The addresses are read afresh on every selection.
    ReadersManifest manifest = menu->manifest();
    // The customer service address stays; only the two links pressed again below lose theirs.
    manifest.queriesEmail.reset();
    manifest.homeUrl.reset();
    menu->useCatalogue(manifest, buildDataTree(manifest));
    panel->showPanel(3);
    EXPECT_EQ(panel->m_linkQueries->text, "Questions about the books: <color=#3333FF></color>");
    // Selecting the page put the question back, so it must be passed again before the links can be
    // pressed.
    panel->adultVerCallback();
    facts.opened.clear();
    press("Settings/overlay/panel/pages/links/queries");
    press("Settings/overlay/panel/pages/links/website");
    // The two missing addresses behave differently: the queries link still opens a mail with no
    // recipient, while the website link opens nothing and logs the reason.
    EXPECT_EQ(facts.opened, std::vector<std::string>{"mailto:?subject=Wren%20Fold%20Customer%20"});
    EXPECT_TRUE(log->contains("siteLinkPressed: the catalogue gives no website address")) << log->text();
}

TEST_F(SettingsPanelTest, ALabelWithoutItsSpanIsLeftAsItIsWithAWarning) {
    // Without the coloured mark-up there is no place for the address, so the panel must keep the
    // text and name the label in its warning.
    panel->m_linkQueries->text = "Write to us";
    panel->showPanel(3);
    EXPECT_EQ(panel->m_linkQueries->text, "Write to us");
    EXPECT_TRUE(log->contains("UISettingsPanel: the label m_linkQueries has no coloured span to fill"))
        << log->text();
}

}  // namespace
}  // namespace wf::test
