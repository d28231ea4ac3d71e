#include "engine/input_field.h"

#include "engine/text.h"

namespace wf {
namespace {

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Cuts `s` after `limit` code points.
void truncateCodePoints(std::string& s, int limit) {
    int seen = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (isContinuationByte(s[i]))
            continue;
        if (seen == limit) {
            s.resize(i);
            return;
        }
        ++seen;
    }
}

}  // namespace

void InputField::setText(std::string text) {
    if (characterLimit > 0)
        truncateCodePoints(text, characterLimit);
    if (text == m_text)
        return;
    m_text = std::move(text);
    if (Text* label = textComponent.get())
        label->text = m_text;
    if (onValueChanged) {
        auto handler = onValueChanged;
        handler(m_text);
    }
}

void InputField::appendText(std::string_view typed) {
    std::string next = m_text;
    for (char c : typed) {
        if (c == '\n' && !multiLine)
            continue;
        next += c;
    }
    setText(std::move(next));
}

void InputField::deleteBackward() {
    if (m_text.empty())
        return;
    std::string next = m_text;
    while (!next.empty() && isContinuationByte(next.back()))
        next.pop_back();
    if (!next.empty())
        next.pop_back();
    setText(std::move(next));
}

}  // namespace wf
