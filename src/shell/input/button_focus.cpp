/*
 * Works out which buttons a tap could press, moves a keyboard focus among them and finds the words
 * a screen reader says for one. The list is rebuilt from the object tree at each move, so it
 * follows what is on screen. The same tap test decides what is listed and whether the focused
 * button still counts, and press() queues a click only after passing it.
 */
#include "shell/input/button_focus.h"

#include <algorithm>
#include <cctype>

#include "engine/button.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/hit_test.h"
#include "engine/text.h"

namespace wf {

namespace {

// A tap lands inside the canvas, at the button's centre, on top of whatever covers it.
bool tapWouldPress(const Engine& engine, GameObject& obj) {
    const Button* button = obj.getComponent<Button>();
    if (!button || !button->interactable || !obj.activeInHierarchy())
        return false;
    const Rect r = obj.canvasRect();
    const Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
    const Vec2 canvas = engine.canvasSize();
    if (centre.x < 0 || centre.y < 0 || centre.x > canvas.x || centre.y > canvas.y)
        return false;
    // Comparing the button found with this one is what rules out covered buttons: anything else on
    // top yields another button or none.
    GameObject* hit = hitTest(engine.root(), centre);
    const Button* pressed = hit ? buttonForHit(hit) : nullptr;
    return pressed && pressed->gameObject() == &obj;
}

void collect(const Engine& engine, GameObject& obj, std::vector<GameObject*>& out) {
    // An inactive object hides its whole subtree, so its children are not visited.
    if (!obj.activeSelf())
        return;
    if (tapWouldPress(engine, obj))
        out.push_back(&obj);
    for (int i = 0; i < obj.childCount(); ++i)
        collect(engine, *obj.child(i), out);
}

std::string firstShownText(const GameObject& obj) {
    if (!obj.activeSelf())
        return {};
    if (const Text* text = obj.getComponent<Text>()) {
        std::string plain = stripRichText(text->text);
        // Text that is blank once its markup is stripped does not count, and the search goes on
        // into the children.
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
        // The check on the last character avoids double spaces: "left_Arrow" gives "left arrow",
        // as "leftArrow" does. Each capital starts a word, so "OK" becomes "o k".
        if (std::isupper(static_cast<unsigned char>(c)) && !words.empty() && words.back() != ' ')
            words += ' ';
        words += c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return words;
}

}  // namespace

std::vector<GameObject*> ButtonFocus::reachable() const {
    std::vector<GameObject*> out;
    if (GameObject* root = m_engine.root())
        collect(m_engine, *root, out);
    return out;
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
    // Adding the size before taking one away keeps the unsigned index from going below zero: of
    // three buttons, going back from 0 gives (0 + 3 - 1) % 3 = 2.
    m_focused = buttons[backwards ? (i + buttons.size() - 1) % buttons.size() : (i + 1) % buttons.size()];
}

GameObject* ButtonFocus::focused() const {
    GameObject* obj = m_focused.get();
    // A covered button gives null but stays remembered, so it has the focus again once uncovered,
    // unless move() or clear() came between. The root is checked first because the tap test
    // dereferences it.
    return obj && m_engine.root() && tapWouldPress(m_engine, *obj) ? obj : nullptr;
}

bool ButtonFocus::press() {
    GameObject* obj = focused();
    if (!obj)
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
    // Siblings count whether active or not, so hiding one does not renumber the others. For
    // children "icon", "star", "icon", the last gets position 2 of 2, while "star" stays without a
    // number.
    int sameName = 0, position = 0;
    for (int i = 0; i < parent->childCount(); ++i) {
        const GameObject* sibling = parent->child(i);
        if (sibling->name() != button.name())
            continue;
        ++sameName;
        if (sibling == &button)
            position = sameName;
    }
    return sameName > 1 ? label + " " + std::to_string(position) : label;
}

}  // namespace wf
