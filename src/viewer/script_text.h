#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace wf {

// A text as a double-quoted JavaScript string literal, quotes included. Built on the JSON
// encoder, with "</" written as "<\/" (so no value can close the script element that carries it)
// and U+2028/U+2029 escaped (older engines end a string at those). Invalid UTF-8 becomes U+FFFD.
std::string jsStringLiteral(std::string_view text);

// A value put into a script by fillScript.
struct ScriptValue {
    std::string_view name;
    std::string_view text;
};

// The one way a value enters an injected script: `script` (a raw string literal of the code) with
// every "{{name}}" replaced by that value's text as a string literal (jsStringLiteral). The code
// itself never holds outside text, so no value can end its string or the script. A placeholder
// without a value is a programming error (std::invalid_argument).
std::string fillScript(std::string_view script, std::initializer_list<ScriptValue> values);

// A text made safe to place between HTML tags or inside a quoted attribute.
std::string htmlEscape(std::string_view text);

}  // namespace wf
