#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/web_view.h"

namespace wf {

// The scheme pages use to talk to the app: a navigation to "wrenfold://NAME?ARGS" is a message,
// never a page to load.
inline constexpr std::string_view kMessageScheme = "wrenfold";

// Reads a message URL into its `Path` and URL-decoded `Args`; empty for any other URL.
std::optional<WebViewMessage> parseMessageUrl(std::string_view url);

}  // namespace wf
