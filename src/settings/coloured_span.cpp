#include "settings/coloured_span.h"

namespace wf {

namespace {

// The first of either mark-up at or after `from`, as the split of a label at both of them sees it.
size_t nextMarkup(std::string_view text, size_t from, size_t& length) {
    const size_t open = text.find(LINK_SPAN_OPEN, from);
    const size_t close = text.find(LINK_SPAN_CLOSE, from);
    if (open == std::string_view::npos && close == std::string_view::npos)
        return std::string_view::npos;
    if (close == std::string_view::npos || (open != std::string_view::npos && open < close)) {
        length = LINK_SPAN_OPEN.size();
        return open;
    }
    length = LINK_SPAN_CLOSE.size();
    return close;
}

}  // namespace

std::optional<std::string> fillColouredSpan(std::string_view labelText, std::string_view content) {
    // The label is cut at every mark-up of either kind; the pieces kept are the first (before the
    // span), the third (after it) and, in between, the new content.
    size_t length = 0;
    const size_t first = nextMarkup(labelText, 0, length);
    if (first == std::string_view::npos || length != LINK_SPAN_OPEN.size())
        return std::nullopt;
    const size_t spanStart = first + length;
    const size_t second = nextMarkup(labelText, spanStart, length);
    if (second == std::string_view::npos || length != LINK_SPAN_CLOSE.size())
        return std::nullopt;
    const size_t afterStart = second + length;
    const size_t third = nextMarkup(labelText, afterStart, length);
    const std::string_view after = labelText.substr(
        afterStart, third == std::string_view::npos ? std::string_view::npos : third - afterStart);

    std::string out(labelText.substr(0, first));
    out += LINK_SPAN_OPEN;
    out += content;
    out += LINK_SPAN_CLOSE;
    out += after;
    return out;
}

}  // namespace wf
