#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wf {

// The mark-up around the one coloured span of a link label.
inline constexpr std::string_view LINK_SPAN_OPEN = "<color=#3333FF>";
inline constexpr std::string_view LINK_SPAN_CLOSE = "</color>";

// The label text with its coloured span replaced by `content`: the text before the first opening
// mark-up, the span around `content`, then the text up to the next mark-up of either kind (so a
// second span and what follows it are dropped). Absent when the text holds no opening mark-up
// followed by a closing one, which leaves nothing to fill.
std::optional<std::string> fillColouredSpan(std::string_view labelText, std::string_view content);

}  // namespace wf
