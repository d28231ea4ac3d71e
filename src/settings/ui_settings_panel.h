#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/ref.h"
#include "home/home_screen_view.h"
#include "home/settings_panel_view.h"
#include "platform/translations.h"
#include "services/app_services.h"
#include "services/callbacks.h"

namespace wf {

class GameObject;
class InputField;
class Text;
class UILibraryPage;

// The settings overlay above the home screen: a row of tabs with one page each (the grid layout,
// the contact form, and behind the grown-ups' question the about page, with the ways to the two
// lesson screens, and the links and Library pages), opened by the home screen's settings button.
// The question's keypad lives here too
// (ui_settings_panel_gate.cpp).
class UISettingsPanel : public Cloneable<UISettingsPanel, SettingsPanelView> {
  public:
    static constexpr Color SELECTED_COLOR{0.2f, 1, 0.2f, 1};
    static constexpr Color UNSELECTED_COLOR{0.9f, 0.9f, 0.9f, 1};
    // The page Show() selects; the home screen's settings button asks for the same one.
    static constexpr int DEFAULT_PANEL = 3;
    // The subject of a contact mail starts with this, followed by the name typed into the form.
    static constexpr const char* CONTACT_SUBJECT = "Rivadiv user: ";
    // Entries longer than this are refused as wrong answers: nine digits always fit an int.
    static constexpr size_t MAX_ENTRY_DIGITS = 9;

    // ---- scene ----------------------------------------------------------------------------------
    Ref<GameObject> m_overlay;
    Ref<GameObject> m_panel;
    Ref<Text> m_titleTxt;
    std::vector<Ref<GameObject>> m_TabBtns;
    std::vector<Ref<GameObject>> m_Panels;
    Ref<GameObject> m_displaySingleRowBtn;
    Ref<GameObject> m_displayDoubleRowBtn;
    Ref<InputField> m_contactUsName;
    Ref<InputField> m_contactUsEmail;
    Ref<InputField> m_contactUsMsg;
    Ref<GameObject> m_contactUsBtn;
    Ref<GameObject> m_linksPage;
    Ref<GameObject> m_aboutPage;
    Ref<Text> m_linkQueries;
    Ref<Text> m_linkCustomerService;
    Ref<Text> m_linkWebsite;
    // The Library page, behind the grown-ups' question like the links page, and its behaviour.
    Ref<GameObject> m_libraryPage;
    Ref<UILibraryPage> m_library;
    Ref<GameObject> m_adultVerifyPage;
    Ref<Text> m_adultQnTxt;
    // Under the title: what the question guards (empty in front of the links page).
    Ref<Text> m_adultPurposeTxt;
    // The layout buttons and the links page's addresses reach the home screen through it.
    Ref<HomeScreenView> homeScreen;

    // Takes the services, which outlive the panel; the scene builder calls it before the first
    // frame. The settings (the support address, gateEveryExit) are read through them each time.
    void configure(const AppServices& services);

    // Filled from the catalogue each time a page is selected.
    std::string queriesEmail;
    std::string customerServiceEmail;
    std::string homeUrl;

    // ---- panel ----------------------------------------------------------------------------------
    void Show() override;
    void showPanel(int idx) override;
    void Close();
    void Close(Callback callBack);
    // The panel's close button: also declines a question put up by askGrownUp.
    void closePressed();
    // Escape closes the open panel as its close button does (declining a question).
    bool onCancelKey() override;
    void onSingleRowBtnPressed();
    void onDoubleRowsBtnPressed();

    // ---- contact form and links (ui_settings_panel_links.cpp) ----------------------------------
    void onContactUsInputValuesChanged();
    void contactUsBtnPressed();
    void queriesLinkPressed();
    void customerServiceLinkPressed();
    void siteLinkPressed();
    // The about page's ways to the lesson package browser ("lessons") and the text menu ("menu").
    void lessonPackagesPressed();
    void lessonMenuPressed();
    void SendEmail(const std::string& email);
    // Form-style escaping with every "+" it writes (the blanks) turned into "%20"; a "+" of the
    // text itself is escaped as "%2B" first, so it never reads as a blank.
    std::string MyEscapeURL(const std::string& url) const;

    // ---- grown-ups' question (ui_settings_panel_gate.cpp) --------------------------------------
    // [0] the dividend, [1] the divisor.
    std::array<int, 2> adultQn{0, 1};
    std::string adultEntry;
    Callback adultVerCallback;
    void showAdultVerification(GameObject* otherPage);
    void resetAdultVerificationQn();
    void adultVerificationBtnPressed(const std::string& sym);
    // The question alone on the panel, in front of a way out of the app.
    void askGrownUp(const std::string& purpose, Callback onPassed, Callback onDeclined) override;
    // With gateEveryExit, this many wrong answers in a row rest the keypad for REST_SECONDS.
    static constexpr int MAX_WRONG_ANSWERS = 3;
    static constexpr float REST_SECONDS = 30;
    static constexpr const char* REST_LINE = translatable("Too many wrong answers. Please wait 30 seconds.");

    void visitRefs(RefVisitor& visitor) override;

  private:
    NotNull<const AppServices> m_services{noServices()};
    // Opens the lesson screens from the about page.
    Navigator& navigator() const { return m_services->navigator; }
    AppFacts& appFacts() const { return m_services->appFacts; }
    Preferences& preferences() const { return m_services->preferences; }
    bool gatesEveryExit() const { return m_services->config.gateEveryExit; }
    // What closing the panel unanswered means while askGrownUp's question is up.
    Callback m_exitDeclined;
    // A correct answer has been given: the keypad does nothing more until the question is asked
    // again, so a way out runs once however often OK is pressed.
    bool m_adultPassed = false;
    int m_wrongInRow = 0;
    bool m_resting = false;
    void startAsking(const std::string& purpose);
    void restKeypad();
    void fillLinksPage();
    void setTabBarShown(bool shown);
    void openUrl(const std::string& url);
    void colourLayoutButtons();
};

}  // namespace wf
