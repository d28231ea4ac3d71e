/*
 * Turns pointer and keyboard events into clicks, scrolling and text edits. A press records the
 * button and scroll view under it; later movement either becomes a drag of that view or leaves the
 * release free to click that button. Scene changes such as scrolling and editing are posted to the
 * engine, while press and focus state changes at once. Posted work holds a Ref and looks the
 * target up again when it runs, because the object may be gone by then. Key edits share one path,
 * editFocused, which decides whether the focused field may take them.
 */
#include "engine/input/pointer_input.h"

#include <string>

#include "engine/button.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/hit_test.h"
#include "engine/input/focus_chain.h"
#include "engine/input_field.h"
#include "engine/scroll_rect.h"

namespace wf {

void PointerInput::pointerDown(Vec2 p) {
    GameObject* hit = hitTest(m_engine.root(), p);
    Button* button = hit ? buttonForHit(hit) : nullptr;
    // Holds the button's own object, not the child that was hit, so the release can be compared
    // with it whichever part of the button it lands on.
    m_pressButton = button ? button->gameObject() : nullptr;
    m_scroll = hit ? hit->getComponentInParent<ScrollRect>() : nullptr;
    m_pressPoint = m_lastPoint = p;
    m_pressed = true;
    m_dragging = false;
    // Touching a coasting list stops it, as a finger on a spinning list does.
    if (ScrollRect* scroll = m_scroll.get())
        scroll->stopMovement();

    InputField* field = hit ? hit->getComponentInParent<InputField>() : nullptr;
    if (field && !field->interactable)
        field = nullptr;
    // Runs with null as well: a press anywhere but on an interactable field, even on a button,
    // drops the focus and ends the edit.
    focus(field);
}

void PointerInput::pointerMove(Vec2 p) {
    if (!m_pressed)
        return;
    const Vec2 delta = p - m_lastPoint;
    // Updated even when no drag starts, so that each later delta covers one move only.
    m_lastPoint = p;
    ScrollRect* scroll = m_scroll.get();
    if (!scroll)
        return;
    if (!m_dragging) {
        if ((p - m_pressPoint).length() < dragThreshold)
            return;
        m_dragging = true;
        Ref<ScrollRect> target = scroll;
        // The first drag step covers the whole way from the press point, so the content catches up
        // with the pointer. With a threshold of 10, moves of 4 and then 8 in one direction start
        // the drag with 12, not 8.
        const Vec2 moved = p - m_pressPoint;
        m_engine.post([target, moved] {
            if (ScrollRect* s = target.get()) {
                s->beginDrag();
                s->drag(moved);
            }
        });
        return;
    }
    Ref<ScrollRect> target = scroll;
    m_engine.post([target, delta] {
        if (ScrollRect* s = target.get())
            s->drag(delta);
    });
}

void PointerInput::pointerUp(Vec2 p) {
    if (!m_pressed)
        return;
    // Has to run while m_pressed is still set, or it would return early. The last stretch of
    // movement then counts, and may itself turn the press into a drag.
    pointerMove(p);
    m_pressed = false;
    if (m_dragging) {
        m_dragging = false;
        Ref<ScrollRect> target = m_scroll;
        m_engine.post([target] {
            if (ScrollRect* s = target.get())
                s->endDrag();
        });
        // A press that became a drag never clicks, even if it ends on the button where it began.
        return;
    }
    GameObject* pressed = m_pressButton.get();
    if (!pressed)
        return;
    // Sliding off a button before letting go cancels the press.
    GameObject* hit = hitTest(m_engine.root(), p);
    Button* button = hit ? buttonForHit(hit) : nullptr;
    if (button && button->gameObject() == pressed)
        m_engine.queueClick(pressed);
    m_pressButton.reset();
}

void PointerInput::tap(Vec2 p) {
    pointerDown(p);
    pointerUp(p);
}

void PointerInput::wheel(Vec2 p, Vec2 delta) {
    GameObject* hit = hitTest(m_engine.root(), p);
    // Looked up under the pointer at each wheel event; the press state and the focus are left
    // alone.
    Ref<ScrollRect> target = hit ? hit->getComponentInParent<ScrollRect>() : nullptr;
    if (!target)
        return;
    m_engine.post([target, delta] {
        if (ScrollRect* s = target.get())
            s->scrollBy(delta);
    });
}

void PointerInput::focus(InputField* field) {
    focusControl(field ? field->gameObject() : nullptr);
}

// Keeps two references: m_focusedControl for whatever control has the focus, and m_focused for the
// field that takes keys. The second is null when the control is a button or a field that is not
// interactable.
void PointerInput::focusControl(GameObject* control) {
    InputField* field = control ? control->getComponent<InputField>() : nullptr;
    if (field && !field->interactable)
        field = nullptr;
    InputField* old = m_focused.get();
    const bool controlChanged = m_focusedControl.get() != control;
    m_focusedControl = control;
    if (controlChanged && control) {
        Ref<GameObject> shown = control;
        m_engine.post([shown] { scrollFocusIntoView(shown.get()); });
    }
    // Compared apart from the control: focusing the same field again after it stopped being
    // interactable still ends its edit.
    if (old != field) {
        m_focused = field;
        if (field)
            field->focused = true;
        if (old) {
            old->focused = false;
            Ref<InputField> ended = old;
            m_engine.post([ended] {
                InputField* f = ended.get();
                // The text is read when this runs, not at the moment the focus leaves.
                if (f && f->onEndEdit)
                    f->onEndEdit(f->text());
            });
        }
    }
    // Called directly and last, so the callback already finds both references updated.
    if (controlChanged && onFocusChanged)
        onFocusChanged(control);
}

void PointerInput::focusNext(bool backwards) {
    focusControl(nextInFocusChain(m_engine.root(), m_focusedControl.get(), backwards));
}

void PointerInput::editFocused(std::function<void(InputField&)> edit) {
    // A field that a popup or the splash has come over keeps its focus mark but takes no keys:
    // nothing under a cover is changed unseen.
    if (!m_focused || !inFocusChain(m_engine.root(), m_focused->gameObject()))
        return;
    Ref<InputField> target = m_focused;
    // Interactability is tested here, at the time of the edit, since it may have changed after the
    // key was accepted.
    m_engine.post([target, edit = std::move(edit)] {
        InputField* f = target.get();
        if (f && f->interactable)
            edit(*f);
    });
}

void PointerInput::typeText(std::string_view utf8) {
    if (utf8.empty())
        return;
    // Copies the text, because the caller's view may no longer be valid when the posted edit runs.
    editFocused([typed = std::string(utf8)](InputField& f) { f.insertText(typed); });
}

void PointerInput::backspace() {
    editFocused([](InputField& f) { f.deleteBackward(); });
}

void PointerInput::deleteForward() {
    editFocused([](InputField& f) { f.deleteForward(); });
}

void PointerInput::moveCaret(int codePoints) {
    editFocused([codePoints](InputField& f) { f.moveCaret(codePoints); });
}

void PointerInput::caretToStart() {
    editFocused([](InputField& f) { f.moveCaretToStart(); });
}

void PointerInput::caretToEnd() {
    editFocused([](InputField& f) { f.moveCaretToEnd(); });
}

void PointerInput::enter() {
    if (InputField* f = m_focused.get()) {
        if (f->multiLine)
            typeText("\n");
        else
            focus(nullptr);
        return;
    }
    if (GameObject* control = m_focusedControl.get())
        if (control->getComponent<Button>() && inFocusChain(m_engine.root(), control))
            m_engine.queueClick(control);
}

}  // namespace wf
