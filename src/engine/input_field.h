#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/ref.h"

namespace wf {

class Text;

// An editable single- or multi-line text with a caret. The shell's input layer feeds keys into the
// focused field. The caret is a byte offset into the text that always lies on a code point's start.
class InputField : public Cloneable<InputField> {
  public:
    std::function<void(const std::string& text)> onValueChanged;
    std::function<void(const std::string& text)> onEndEdit;
    std::string placeholder;
    bool multiLine = false;
    bool focused = false;
    bool interactable = true;
    // 0 = no limit; counted in characters (UTF-8 code points).
    int characterLimit = 0;
    // The label that shows the text (kept in step with it), optional.
    Ref<Text> textComponent;

    const std::string& text() const { return m_text; }
    // Replaces the text and puts the caret at its end; onValueChanged runs when it changed.
    void setText(std::string text);

    size_t caret() const { return m_caret; }
    // Moves the caret to `byteOffset` (clamped to the text, moved back to a code point's start).
    void setCaret(size_t byteOffset);
    // Moves the caret by whole code points; negative is to the left.
    void moveCaret(int codePoints);
    void moveCaretToStart() { setCaret(0); }
    void moveCaretToEnd() { setCaret(m_text.size()); }

    // Typing: inserts at the caret and moves the caret past the insertion. A single-line field drops
    // line breaks; with a character limit only what fits goes in.
    void insertText(std::string_view typed);
    // Inserts at the end, wherever the caret is.
    void appendText(std::string_view typed);
    // The whole code point before or after the caret.
    void deleteBackward();
    void deleteForward();
    void visitRefs(RefVisitor& visitor) override { visitor(textComponent); }

  private:
    // Sets text and caret together, then reports the change.
    void edit(std::string text, size_t caret);

    std::string m_text;
    size_t m_caret = 0;
};

}  // namespace wf
