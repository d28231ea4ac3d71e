#include "catalogue/naming_rules.h"

#include "platform/preferences.h"

namespace wf {

namespace {

// U+2019 in UTF-8. The ASCII characters can be dropped byte by byte because no byte of a
// multi-byte UTF-8 sequence falls in the ASCII range.
constexpr std::string_view RIGHT_SINGLE_QUOTE = "\xE2\x80\x99";
constexpr std::string_view ILLEGAL_ASCII = ".?',\"$%~@#|";

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (auto pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size())) {
        text.replace(pos, from.size(), to);
    }
}

}  // namespace

std::string removeIllegalChars(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s.substr(i, RIGHT_SINGLE_QUOTE.size()) == RIGHT_SINGLE_QUOTE) {
            i += RIGHT_SINGLE_QUOTE.size() - 1;
        } else if (ILLEGAL_ASCII.find(s[i]) == std::string_view::npos) {
            out += s[i];
        }
    }
    return out;
}

std::string UrlEncode(std::string_view s) {
    std::string out(s);
    // "%" first, so the escapes below are not escaped again. Unescaped, "%" starts an escape the
    // server decodes and "#" cuts the request there, so a name holding either could not be fetched.
    replaceAll(out, "%", "%25");
    replaceAll(out, "#", "%23");
    replaceAll(out, " ", "%20");
    replaceAll(out, "?", "%3F");
    replaceAll(out, "!", "%21");
    return out;
}

bool matchStoredReaderVerWithManifest(const ReaderData& readerData, const Preferences& preferences) {
    if (!readerData.id || !preferences.hasKey(*readerData.id))
        return false;
    auto stored = preferences.getString(*readerData.id);
    return stored && readerData.version && *stored == *readerData.version;
}

ReaderIdParts splitReaderId(std::string_view id) {
    auto first = id.find('/');
    if (first == std::string_view::npos)
        return {std::string(id), std::string()};
    std::string_view rest = id.substr(first + 1);
    return {std::string(id.substr(0, first)), std::string(rest.substr(0, rest.find('/')))};
}

}  // namespace wf
