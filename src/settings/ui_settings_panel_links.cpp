// The contact form and the links page: mail links to support and the catalogue's addresses.

#include "engine/game_object.h"
#include "engine/input_field.h"
#include "engine/layout.h"
#include "engine/log.h"
#include "engine/text.h"
#include "platform/app_facts.h"
#include "services/app_services.h"
#include "settings/coloured_span.h"
#include "settings/ui_settings_panel.h"

namespace wf {

namespace {

// A field that is gone reads as empty text, so the completeness test below treats it like one the
// user has not filled in.
std::string textOf(const Ref<InputField>& field) {
    const InputField* f = field.get();
    return f ? f->text() : std::string();
}

// The label's present text serves as the template, so it must still hold its coloured span when
// this runs. A missing label is passed over silently; one without a span keeps its text and is
// named in the log.
void fillLabel(const Ref<Text>& label, const std::string& name, const std::string& address) {
    Text* text = label.get();
    if (!text)
        return;
    if (std::optional<std::string> filled = fillColouredSpan(text->text, address))
        text->text = *filled;
    else
        Log::warning("UISettingsPanel: the label " + name + " has no coloured span to fill");
}

}  // namespace

void UISettingsPanel::onContactUsInputValuesChanged() {
    const std::string email = textOf(m_contactUsEmail);
    const bool complete = !email.empty() && email.find('@') != std::string::npos &&
                          !textOf(m_contactUsName).empty() && !textOf(m_contactUsMsg).empty();
    GameObject* btn = m_contactUsBtn.get();
    // Leaving when the button already has the right state keeps the layout from being rebuilt on
    // every keystroke. The work below runs just when the form turns complete or incomplete.
    if (!btn || btn->activeSelf() == complete)
        return;
    btn->setActive(complete);
    if (GameObject* panel = m_panel.get())
        rebuildLayoutNow(panel);
}

void UISettingsPanel::contactUsBtnPressed() {
    // The link is put together before the panel closes or the gate opens, and the callback holds
    // its own copy, so what is sent is the form as it stood at the press.
    const std::string url = "mailto:" + m_services->config.supportEmail +
                            "?subject=" + MyEscapeURL(CONTACT_SUBJECT + textOf(m_contactUsName)) +
                            "&body=" + MyEscapeURL(textOf(m_contactUsMsg));
    // With the gate on, the panel stays open here and the link is opened by the callback instead.
    if (gatesEveryExit()) {
        askGrownUp(
            GATE_FOR_EMAIL, [this, url] { openUrl(url); }, nullptr);
        return;
    }
    Close();
    openUrl(url);
}

void UISettingsPanel::fillLinksPage() {
    std::array<std::optional<std::string>, 5> links;
    // Without a home screen all the entries stay unset, and the three addresses become empty
    // strings rather than keeping earlier values.
    if (const HomeScreenView* home = homeScreen.get())
        links = home->getContactLinks();
    queriesEmail = links[0].value_or(std::string());
    customerServiceEmail = links[1].value_or(std::string());
    homeUrl = links[2].value_or(std::string());
    fillLabel(m_linkQueries, "m_linkQueries", queriesEmail);
    fillLabel(m_linkCustomerService, "m_linkCustomerService", customerServiceEmail);
}

void UISettingsPanel::queriesLinkPressed() {
    SendEmail(queriesEmail);
}

void UISettingsPanel::customerServiceLinkPressed() {
    SendEmail(customerServiceEmail);
}

void UISettingsPanel::siteLinkPressed() {
    // Without an address from the catalogue there is nothing to open.
    if (homeUrl.empty()) {
        Log::warning("siteLinkPressed: the catalogue gives no website address");
        return;
    }
    openUrl(homeUrl);
}

void UISettingsPanel::lessonPackagesPressed() {
    navigator().show("lessons");
}

void UISettingsPanel::lessonMenuPressed() {
    navigator().show("menu");
}

void UISettingsPanel::SendEmail(const std::string& email) {
    const std::string product = appFacts().productName();
    openUrl("mailto:" + email + "?subject=" + MyEscapeURL(product + " Customer "));
}

// Form encoding writes a space as "+", which a mailto link would show as a plus sign, so each "+"
// becomes "%20". A plus typed by the user is already "%2B" by then and is not touched: "a b+c"
// goes through "a+b%2Bc" to "a%20b%2Bc".
std::string UISettingsPanel::MyEscapeURL(const std::string& url) const {
    std::string escaped = appFacts().escapeUrl(url);
    std::string out;
    out.reserve(escaped.size());
    for (char c : escaped) {
        if (c == '+')
            out += "%20";
        else
            out += c;
    }
    return out;
}

void UISettingsPanel::openUrl(const std::string& url) {
    appFacts().openUrl(url);
}

}  // namespace wf
