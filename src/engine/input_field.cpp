/*
 * Edits a UTF-8 string by byte offsets while keeping the caret on a code point's start. Typing and
 * both deletions build a changed copy of the text and hand it with the new caret to edit(), which
 * stores both and, if the text differs, updates the label and runs onValueChanged. Moving the
 * caret alone reports nothing.
 */
#include "engine/input_field.h"

#include <algorithm>

#include "engine/text.h"

namespace wf {
namespace {

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

int codePointCount(std::string_view s) {
    return static_cast<int>(std::count_if(s.begin(), s.end(), [](char c) { return !isContinuationByte(c); }));
}

// Cuts `s` after `limit` code points.
void truncateCodePoints(std::string& s, int limit) {
    int seen = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (isContinuationByte(s[i]))
            continue;
        // Cuts at the first byte of the first character too many, so no character is split: "aéb"
        // with limit 2 keeps 3 bytes.
        if (seen == limit) {
            s.resize(i);
            return;
        }
        ++seen;
    }
}

}  // namespace

void InputField::edit(std::string text, size_t caret) {
    const bool changed = text != m_text;
    m_text = std::move(text);
    // Comes after m_text is replaced, because setCaret clamps to the new length. It runs for
    // unchanged text too.
    setCaret(caret);
    if (!changed)
        return;
    if (Text* label = textComponent.get())
        label->text = m_text;
    if (onValueChanged) {
        // Runs a copy, so a handler that reassigns onValueChanged does not destroy the function it
        // is running in.
        auto handler = onValueChanged;
        handler(m_text);
    }
}

void InputField::setText(std::string text) {
    if (characterLimit > 0)
        truncateCodePoints(text, characterLimit);
    const size_t end = text.size();
    edit(std::move(text), end);
}

void InputField::setCaret(size_t byteOffset) {
    size_t c = std::min(byteOffset, m_text.size());
    while (c > 0 && c < m_text.size() && isContinuationByte(m_text[c]))
        --c;
    m_caret = c;
}

void InputField::moveCaret(int codePoints) {
    size_t c = m_caret;
    for (; codePoints < 0 && c > 0; ++codePoints) {
        --c;
        while (c > 0 && isContinuationByte(m_text[c]))
            --c;
    }
    for (; codePoints > 0 && c < m_text.size(); --codePoints) {
        ++c;
        while (c < m_text.size() && isContinuationByte(m_text[c]))
            ++c;
    }
    m_caret = c;
}

void InputField::insertText(std::string_view typed) {
    std::string insert;
    for (char c : typed) {
        if ((c == '\n' || c == '\r') && !multiLine)
            continue;
        insert += c;
    }
    // Only the room left counts: with limit 5 and 3 characters present, a paste of 4 keeps its
    // first 2. The max covers a text already longer than the limit.
    if (characterLimit > 0)
        truncateCodePoints(insert, std::max(0, characterLimit - codePointCount(m_text)));
    if (insert.empty())
        return;
    std::string next = m_text;
    next.insert(m_caret, insert);
    edit(std::move(next), m_caret + insert.size());
}

void InputField::appendText(std::string_view typed) {
    moveCaretToEnd();
    insertText(typed);
}

void InputField::deleteBackward() {
    if (m_caret == 0)
        return;
    const size_t end = m_caret;
    moveCaret(-1);
    std::string next = m_text;
    next.erase(m_caret, end - m_caret);
    edit(std::move(next), m_caret);
}

void InputField::deleteForward() {
    if (m_caret >= m_text.size())
        return;
    const size_t start = m_caret;
    // Moves the caret only to find where the next character ends; edit() puts it back at `start`.
    moveCaret(1);
    std::string next = m_text;
    next.erase(start, m_caret - start);
    edit(std::move(next), start);
}

}  // namespace wf
