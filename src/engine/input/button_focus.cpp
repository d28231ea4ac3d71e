/*
 * Moves a keyboard focus among the controls and words their spoken labels. Between calls only a
 * reference to the focused object is kept; which controls can be reached is worked out afresh each
 * time, since popups and scrolling change it. A press therefore goes through focused(), which
 * checks the kept object against the current scene before a click is queued.
 */
#include "engine/input/button_focus.h"

#include <algorithm>
#include <cctype>

#include "engine/button.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input/focus_chain.h"
#include "engine/text.h"

namespace wf {

namespace {

// Depth first, an object's own text before its children's. Text that is blank once its markup is
// stripped counts as none, so the search goes on past it.
std::string firstShownText(const GameObject& obj) {
    if (!obj.activeSelf())
        return {};
    if (const Text* text = obj.getComponent<Text>()) {
        std::string plain = stripRichText(text->text);
        if (std::any_of(plain.begin(), plain.end(), [](unsigned char c) { return !std::isspace(c); }))
            return plain;
    }
    for (int i = 0; i < obj.childCount(); ++i)
        if (std::string found = firstShownText(*obj.child(i)); !found.empty())
            return found;
    return {};
}

// "leftArrow" → "left arrow".
std::string inWords(const std::string& name) {
    std::string words;
    for (const char c : name) {
        // Each capital starts a word unless a space already precedes it: "play_Button" gives "play
        // button", but "HUDIcon" gives "h u d icon".
        if (std::isupper(static_cast<unsigned char>(c)) && !words.empty() && words.back() != ' ')
            words += ' ';
        words += c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return words;
}

}  // namespace

std::vector<GameObject*> ButtonFocus::reachable() const {
    return focusChain(m_engine.root());
}

void ButtonFocus::move(bool backwards) {
    const std::vector<GameObject*> buttons = reachable();
    if (buttons.empty()) {
        m_focused.reset();
        return;
    }
    const auto at = std::find(buttons.begin(), buttons.end(), m_focused.get());
    if (at == buttons.end()) {
        m_focused = backwards ? buttons.back() : buttons.front();
        return;
    }
    const size_t i = static_cast<size_t>(at - buttons.begin());
    // The size is added before subtracting because the index is unsigned: with 3 buttons, back
    // from 0 is (0 + 3 - 1) % 3 = 2, and forward from 2 is 3 % 3 = 0.
    m_focused = buttons[backwards ? (i + buttons.size() - 1) % buttons.size() : (i + 1) % buttons.size()];
}

void ButtonFocus::moveToward(FocusDirection direction) {
    GameObject* next = focusNeighbour(m_engine.root(), m_focused.get(), direction);
    if (!next)
        return;
    // The neighbour may be scrolled out of sight and not yet in the chain, in which case focused()
    // would return null for it.
    scrollFocusIntoView(next);
    m_focused = next;
}

GameObject* ButtonFocus::focused() const {
    GameObject* obj = m_focused.get();
    // The reference survives while the control is covered, so the focus is back once the cover
    // goes.
    return inFocusChain(m_engine.root(), obj) ? obj : nullptr;
}

bool ButtonFocus::press() {
    GameObject* obj = focused();
    if (!obj || !obj->getComponent<Button>())
        return false;
    m_engine.queueClick(obj);
    return true;
}

std::string accessibleLabel(const GameObject& button) {
    if (std::string text = firstShownText(button); !text.empty())
        return text;
    std::string label = inWords(button.name());
    const GameObject* parent = button.parent();
    if (!parent)
        return label;
    int sameName = 0, position = 0;
    for (int i = 0; i < parent->childCount(); ++i) {
        const GameObject* sibling = parent->child(i);
        if (sibling->name() != button.name())
            continue;
        // Hidden siblings are counted too, so showing or hiding one does not renumber the rest.
        ++sameName;
        if (sibling == &button)
            position = sameName;
    }
    return sameName > 1 ? label + " " + std::to_string(position) : label;
}

}  // namespace wf
