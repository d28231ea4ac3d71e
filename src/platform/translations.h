#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace wf {

// The catalogues' name: LOCALE_DIR/LANG/LC_MESSAGES/wrenfold.mo.
inline constexpr const char* TRANSLATION_DOMAIN = "wrenfold";

// The texts grown-ups read, in the language the environment asks for (LANGUAGE, then LC_ALL,
// LC_MESSAGES, LANG). The English text is the message id, so without a catalogue for that
// language, and in the C and English locales, a text reads exactly as written. Log lines, keys,
// file names and what the app says to servers never go through here.
std::string tr(const char* english);

using Placeholders = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// A whole sentence with {name} placeholders, translated first and filled after, so that a
// translation can put the names where its language wants them.
std::string trFormat(const char* english, Placeholders values);

// The form for `count` of a text that English writes in two (one, many), filled like trFormat;
// a language's catalogue says how many forms it has and which one a count takes.
std::string trPlural(const char* one, const char* many, unsigned long count, Placeholders values = {});

// Every {name} of `values` in `text` replaced by its value; other braces stay as they are.
std::string fillPlaceholders(std::string_view text, Placeholders values);

// Marks a text kept in a table or a constant for the template; it is translated with tr() where
// it is shown.
constexpr const char* translatable(const char* english) {
    return english;
}

// Reads the catalogues under `localeDir` from now on, and takes the message language from the
// environment. Before it is called the system's own catalogue folder is read.
void useTranslations(const std::filesystem::path& localeDir);

}  // namespace wf
