#include "platform/translations.h"

#include <libintl.h>

#include <clocale>

namespace wf {

std::string tr(const char* english) {
    // The empty message id is where a catalogue keeps its header.
    return *english ? dgettext(TRANSLATION_DOMAIN, english) : "";
}

std::string trFormat(const char* english, Placeholders values) {
    return fillPlaceholders(dgettext(TRANSLATION_DOMAIN, english), values);
}

std::string trPlural(const char* one, const char* many, unsigned long count, Placeholders values) {
    return fillPlaceholders(dngettext(TRANSLATION_DOMAIN, one, many, count), values);
}

std::string fillPlaceholders(std::string_view text, Placeholders values) {
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    while (from < text.size()) {
        const size_t open = text.find('{', from);
        const size_t close = open == std::string_view::npos ? open : text.find('}', open);
        if (close == std::string_view::npos)
            break;
        const std::string_view name = text.substr(open + 1, close - open - 1);
        const auto* value = values.begin();
        while (value != values.end() && value->first != name)
            ++value;
        out.append(text.substr(from, open - from));
        if (value == values.end()) {
            // Not one of ours: the brace is kept and the search goes on after it.
            out += '{';
            from = open + 1;
            continue;
        }
        out.append(value->second);
        from = close + 1;
    }
    out.append(text.substr(from));
    return out;
}

void useTranslations(const std::filesystem::path& localeDir) {
    // The messages category alone: numbers and sorting are the shell's to choose.
    std::setlocale(LC_MESSAGES, "");
    bindtextdomain(TRANSLATION_DOMAIN, localeDir.c_str());
    // The catalogues and the renderer both speak UTF-8, whatever the locale's own character set.
    bind_textdomain_codeset(TRANSLATION_DOMAIN, "UTF-8");
}

}  // namespace wf
