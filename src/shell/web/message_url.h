#pragma once

#include <optional>
#include <string_view>

#include "platform/web_view.h"

namespace wf {

// Splits a page-to-app message URL ("scheme://close-web-view?id=3&name=a%20b") into its `Path`
// (between the scheme and the query, without a trailing "/") and its `Args` (query arguments by
// name, percent-decoded, "+" read as a blank). Empty when the text has no "scheme://".
std::optional<WebViewMessage> parseWebViewMessageUrl(std::string_view url);

}  // namespace wf
