/*
 * Cuts a message URL into path and query arguments on string views, and decodes each piece only
 * after it has been cut out. An escaped "&", "=" or "?" inside a value therefore cannot split it.
 */
#include "shell/web/message_url.h"

#include <string>

namespace wf {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Negative, because 0 is a valid digit value.
    return -1;
}

// A "%" not followed by two hex digits stays as it is rather than eating what follows.
std::string decode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, the letter "A"; the two digits are then skipped.
            out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

std::optional<WebViewMessage> parseWebViewMessageUrl(std::string_view url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos || scheme == 0)
        return std::nullopt;
    std::string_view rest = url.substr(scheme + 3);
    // The fragment goes first, so a "?" after "#" does not start a query.
    const size_t hash = rest.find('#');
    if (hash != std::string_view::npos)
        rest = rest.substr(0, hash);
    const size_t q = rest.find('?');
    std::string_view path = rest.substr(0, q);
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);

    WebViewMessage message;
    message.Path = decode(path);
    if (q == std::string_view::npos)
        return message;
    std::string_view query = rest.substr(q + 1);
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        // "a=1&&b=2" has an empty pair in the middle, which adds no argument.
        if (!pair.empty()) {
            const size_t eq = pair.find('=');
            const std::string name = decode(pair.substr(0, eq));
            // A name without "=" is kept with an empty value; only the first "=" separates, so
            // "a=b=c" gives "b=c".
            const std::string value =
                eq == std::string_view::npos ? std::string() : decode(pair.substr(eq + 1));
            message.Args[name] = value;
        }
        if (amp == std::string_view::npos)
            break;
        query.remove_prefix(amp + 1);
    }
    return message;
}

}  // namespace wf
