#pragma once

#include <string>
#include <string_view>

namespace wf {

// A text as a double-quoted JavaScript string literal, quotes included. Built on the JSON
// encoder, with "</" written as "<\/" (so no value can close the script element that carries it)
// and U+2028/U+2029 escaped (older engines end a string at those). Invalid UTF-8 becomes U+FFFD.
std::string jsStringLiteral(std::string_view text);

// A text made safe to place between HTML tags or inside a quoted attribute.
std::string htmlEscape(std::string_view text);

}  // namespace wf
