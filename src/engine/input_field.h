#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/ref.h"

namespace wf {

class Text;

// An editable single- or multi-line text. The shell's input layer feeds keys into the focused field.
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
    // Replaces the text; onValueChanged runs when it changed.
    void setText(std::string text);
    // Typing: append at the end, or remove the last character (a whole UTF-8 code point).
    void appendText(std::string_view typed);
    void deleteBackward();
    void visitRefs(RefVisitor& visitor) override { visitor(textComponent); }

  private:
    std::string m_text;
};

}  // namespace wf
