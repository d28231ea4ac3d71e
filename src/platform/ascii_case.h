#pragma once

#include <algorithm>
#include <cctype>
#include <string_view>

namespace wf {

// URL schemes and HTTP header names compare without regard to ASCII case.
inline bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::ranges::equal(text.substr(0, prefix.size()), prefix, [](unsigned char a, unsigned char b) {
               return std::tolower(a) == std::tolower(b);
           });
}

}  // namespace wf
