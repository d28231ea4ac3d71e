// The settings overlay: opening, page selection, closing and the two grid-layout buttons.

#include "settings/ui_settings_panel.h"

#include "catalogue/storage_layout.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/input_field.h"
#include "engine/text.h"
#include "platform/translations.h"
#include "services/app_services.h"
#include "settings/ui_library_page.h"

namespace wf {

namespace {

// Accepts null, and leaves an object without an Image as it is, so callers can pass an unset Ref's
// pointer straight in.
void setColour(GameObject* obj, Color colour) {
    if (obj)
        if (Image* image = obj->getComponent<Image>())
            image->color = colour;
}

void setShown(const Ref<GameObject>& obj, bool shown) {
    if (GameObject* o = obj.get())
        o->setActive(shown);
}

}  // namespace

void UISettingsPanel::configure(const AppServices& services) {
    m_services = services;
}

// The tab bar has no Ref of its own: it is reached as the parent of the first tab, so the tabs
// must share that parent. With no tabs nothing happens.
void UISettingsPanel::setTabBarShown(bool shown) {
    GameObject* first = m_TabBtns.empty() ? nullptr : m_TabBtns.front().get();
    if (first && first->parent())
        first->parent()->setActive(shown);
}

// Also puts back what askGrownUp changed: the title, the hidden tab bar and the pending decline,
// which is dropped here without being run.
void UISettingsPanel::Show() {
    m_exitDeclined = nullptr;
    if (Text* title = m_titleTxt.get())
        title->text = tr("Settings");
    setTabBarShown(true);
    setShown(m_overlay, true);
    popInFx(m_panel.get(), 0, 1, 2, nullptr);
    showPanel(DEFAULT_PANEL);
}

// An index that matches no tab leaves every tab unselected and every tab's page hidden. With four
// tabs and three pages, index 3 lights its tab but shows no page, and `selected` below stays null,
// so the question is hidden too.
void UISettingsPanel::showPanel(int idx) {
    for (int i = static_cast<int>(m_TabBtns.size()) - 1; i >= 0; --i) {
        GameObject* tab = m_TabBtns[static_cast<size_t>(i)].get();
        const Ref<GameObject> page =
            static_cast<size_t>(i) < m_Panels.size() ? m_Panels[static_cast<size_t>(i)] : Ref<GameObject>();
        if (i == idx) {
            setColour(tab, SELECTED_COLOR);
            if (tab)
                bounceFx(tab, 0, 1, 0.3f, nullptr);
            setShown(page, true);
        } else {
            setColour(tab, UNSELECTED_COLOR);
            setShown(page, false);
        }
    }
    colourLayoutButtons();
    onContactUsInputValuesChanged();
    fillLinksPage();

    GameObject* selected = idx >= 0 && static_cast<size_t>(idx) < m_Panels.size()
                               ? m_Panels[static_cast<size_t>(idx)].get()
                               : nullptr;
    // The reading starts while the question still covers the page, not after the answer.
    if (selected && selected == m_libraryPage.get())
        if (UILibraryPage* library = m_library.get())
            library->refresh();
    // Has to follow the loop: showAdultVerification hides the page the loop has just shown and
    // keeps it in its callback, which shows it again on a correct answer.
    if (selected &&
        (selected == m_linksPage.get() || selected == m_aboutPage.get() || selected == m_libraryPage.get()))
        showAdultVerification(selected);
    else
        setShown(m_adultVerifyPage, false);
}

// Any row count other than 1 lights the double-row button.
void UISettingsPanel::colourLayoutButtons() {
    const bool single = displayRows(preferences()) == 1;
    setColour(m_displaySingleRowBtn.get(), single ? SELECTED_COLOR : UNSELECTED_COLOR);
    setColour(m_displayDoubleRowBtn.get(), single ? UNSELECTED_COLOR : SELECTED_COLOR);
}

void UISettingsPanel::Close() {
    Close(nullptr);
}

// The overlay is hidden before the callback runs, so a callback that opens the panel again isn't
// undone by this close.
void UISettingsPanel::Close(Callback callBack) {
    popOutFx(m_panel.get(), 0, 0.5f, [this, callBack = std::move(callBack)] {
        setShown(m_overlay, false);
        if (callBack)
            callBack();
    });
}

// The member is emptied before closing, so a second press finds nothing to run and the question is
// declined at most once.
void UISettingsPanel::closePressed() {
    Callback declined = std::move(m_exitDeclined);
    m_exitDeclined = nullptr;
    Close(std::move(declined));
}

// Returns true only when it has closed an open panel; a missing or inactive overlay gives false
// and changes nothing.
bool UISettingsPanel::onCancelKey() {
    const GameObject* overlay = m_overlay.get();
    if (!overlay || !overlay->activeSelf())
        return false;
    closePressed();
    return true;
}

void UISettingsPanel::onSingleRowBtnPressed() {
    bounceFx(m_displaySingleRowBtn.get(), 0, 1, 0.3f, nullptr);
    Close();
    if (HomeScreenView* home = homeScreen.get())
        home->singleRowDisplay();
}

void UISettingsPanel::onDoubleRowsBtnPressed() {
    bounceFx(m_displayDoubleRowBtn.get(), 0, 1, 0.3f, nullptr);
    Close();
    if (HomeScreenView* home = homeScreen.get())
        home->doubleRowsDisplay();
}

// Each Ref the class declares needs its line here, after the base class's own; one added to the
// header alone would never reach the visitor.
void UISettingsPanel::visitRefs(RefVisitor& visitor) {
    SettingsPanelView::visitRefs(visitor);
    visitor(m_overlay);
    visitor(m_panel);
    visitor(m_titleTxt);
    visitor(m_TabBtns);
    visitor(m_Panels);
    visitor(m_displaySingleRowBtn);
    visitor(m_displayDoubleRowBtn);
    visitor(m_contactUsName);
    visitor(m_contactUsEmail);
    visitor(m_contactUsMsg);
    visitor(m_contactUsBtn);
    visitor(m_linksPage);
    visitor(m_aboutPage);
    visitor(m_linkQueries);
    visitor(m_linkCustomerService);
    visitor(m_linkWebsite);
    visitor(m_libraryPage);
    visitor(m_library);
    visitor(m_adultVerifyPage);
    visitor(m_adultQnTxt);
    visitor(m_adultPurposeTxt);
    visitor(homeScreen);
}

}  // namespace wf
