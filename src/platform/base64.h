#pragma once

#include <string>
#include <string_view>

namespace wf {

// The standard Base64 text (RFC 4648, with "=" padding, no line breaks) of `bytes`.
std::string base64Encode(std::string_view bytes);

}  // namespace wf
