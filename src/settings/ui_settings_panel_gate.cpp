// The grown-ups' question: a division with a one-digit answer, typed on the panel's keypad, that
// stands in front of a page until it is answered. Nothing is remembered between askings.

#include <charconv>

#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/text.h"
#include "platform/translations.h"
#include "settings/ui_settings_panel.h"

namespace wf {

namespace {

// The entry as a whole number, when it is one that fits: digits only, at most nine of them.
std::optional<int> entryValue(const std::string& entry) {
    if (entry.empty() || entry.size() > UISettingsPanel::MAX_ENTRY_DIGITS)
        return std::nullopt;
    int value = 0;
    const char* end = entry.data() + entry.size();
    const auto [ptr, ec] = std::from_chars(entry.data(), end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

}  // namespace

void UISettingsPanel::showAdultVerification(GameObject* otherPage) {
    const Ref<GameObject> guarded(otherPage);
    adultVerCallback = [this, guarded] {
        if (GameObject* gate = m_adultVerifyPage.get())
            gate->setActive(false);
        if (GameObject* page = guarded.get())
            page->setActive(true);
    };
    if (GameObject* gate = m_adultVerifyPage.get())
        gate->setActive(true);
    if (otherPage)
        otherPage->setActive(false);
    startAsking("");
}

void UISettingsPanel::startAsking(const std::string& purpose) {
    if (Text* line = m_adultPurposeTxt.get())
        line->text = tr(purpose.c_str());
    m_adultPassed = false;
    // A rest under way outlasts closing and reopening the question.
    if (m_resting)
        return;
    resetAdultVerificationQn();
}

void UISettingsPanel::restKeypad() {
    m_resting = true;
    if (Text* text = m_adultQnTxt.get())
        text->text = tr(REST_LINE);
    delayedCall(REST_SECONDS, [this] {
        m_resting = false;
        m_wrongInRow = 0;
        resetAdultVerificationQn();
    });
}

void UISettingsPanel::askGrownUp(const std::string& purpose, Callback onPassed, Callback onDeclined) {
    if (Text* title = m_titleTxt.get())
        title->text = tr("For grown-ups");
    setTabBarShown(false);
    for (const Ref<GameObject>& page : m_Panels)
        if (GameObject* p = page.get())
            p->setActive(false);
    if (GameObject* overlay = m_overlay.get())
        overlay->setActive(true);
    popInFx(m_panel.get(), 0, 1, 2, nullptr);
    m_exitDeclined = std::move(onDeclined);
    adultVerCallback = [this, onPassed = std::move(onPassed)] {
        m_exitDeclined = nullptr;
        Close(onPassed);
    };
    if (GameObject* gate = m_adultVerifyPage.get())
        gate->setActive(true);
    startAsking(purpose);
}

void UISettingsPanel::resetAdultVerificationQn() {
    const int a = random().range(2, 9);
    const int b = random().range(2, 9);
    adultQn = {a * b, a};
    adultEntry.clear();
    adultVerificationBtnPressed("");
}

void UISettingsPanel::adultVerificationBtnPressed(const std::string& sym) {
    if (m_adultPassed || m_resting)
        return;
    if (sym == "C") {
        if (!adultEntry.empty())
            adultEntry.pop_back();
    } else if (sym == "OK") {
        if (adultEntry.empty()) {
            resetAdultVerificationQn();
        } else {
            const std::optional<int> answer = entryValue(adultEntry);
            if (answer && *answer == adultQn[0] / adultQn[1]) {
                m_adultPassed = true;
                m_wrongInRow = 0;
                // Copied first: the callback may hand the gate a new one.
                Callback passed = adultVerCallback;
                if (passed)
                    passed();
            } else if (gatesEveryExit() && ++m_wrongInRow >= MAX_WRONG_ANSWERS) {
                // Mashing one digit would pass in a few tries; a grown-up rarely misses three times.
                restKeypad();
                return;
            } else {
                resetAdultVerificationQn();
            }
        }
    } else {
        adultEntry += sym;
    }
    if (Text* text = m_adultQnTxt.get())
        text->text =
            std::to_string(adultQn[0]) + "  \xC3\xB7  " + std::to_string(adultQn[1]) + "  =  " + adultEntry;
}

}  // namespace wf
