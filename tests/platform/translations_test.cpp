#include "platform/translations.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>

namespace wf::test {
namespace {

struct FillCase {
    const char* text;
    const char* expected;
};

TEST(FillPlaceholders, NamesAreReplacedAndOtherBracesStay) {
    const FillCase cases[] = {
        {"Remove {reader}?", "Remove Sam’s Cat?"},
        {"{reader} and {reader} again, {count}", "Sam’s Cat and Sam’s Cat again, 3"},
        {"{unknown} {count}", "{unknown} 3"},
        {"{ {count}", "{ 3"},
        {"open {count", "open {count"},
        {"}{count}{", "}3{"},
        {"", ""},
    };
    for (const FillCase& c : cases)
        EXPECT_EQ(fillPlaceholders(c.text, {{"reader", "Sam’s Cat"}, {"count", "3"}}), c.expected) << c.text;
    // A value is put in as it is, never read again for placeholders.
    EXPECT_EQ(fillPlaceholders("{a}{b}", {{"a", "{b}"}, {"b", "x"}}), "{b}x");
}

// The process's environment, set for one test and put back after it.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }

  private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// The catalogue the build compiled from po/es.po, chosen the way a user chooses it.
TEST(Translations, LanguageEsShowsTheSpanishCatalogue) {
    ScopedEnv all("LC_ALL", "C.UTF-8");
    ScopedEnv language("LANGUAGE", "es");
    useTranslations(WF_BINARY_DIR "/locale");

    EXPECT_EQ(tr("Settings"), "Ajustes");
    EXPECT_EQ(trFormat("Remove {reader}", {{"reader", "Sam’s Cat"}}), "Eliminar Sam’s Cat");
    EXPECT_EQ(trPlural("Download all {count} reader", "Download all {count} readers", 1, {{"count", "1"}}),
              "Descargar 1 libro");
    EXPECT_EQ(trPlural("Download all {count} reader", "Download all {count} readers", 4, {{"count", "4"}}),
              "Descargar los 4 libros");
    // English says "1 items"; Spanish has its own form for one.
    EXPECT_EQ(trPlural("{count} items", "{count} items", 1, {{"count", "1"}}), "1 elemento");
    // The empty text stays empty rather than showing the catalogue's header.
    EXPECT_EQ(tr(""), "");
    // A text no catalogue holds (a reader's name, a server's reply) shows as it is.
    EXPECT_EQ(tr("Sam’s Cat"), "Sam’s Cat");
}

TEST(Translations, EnglishAndTheCLocaleShowTheTextsAsWritten) {
    for (const char* english : std::initializer_list<const char*>{"en", nullptr}) {
        ScopedEnv all("LC_ALL", english ? "C.UTF-8" : "C");
        ScopedEnv language("LANGUAGE", english);
        useTranslations(WF_BINARY_DIR "/locale");
        EXPECT_EQ(tr("Settings"), "Settings");
        EXPECT_EQ(trPlural("{count} items", "{count} items", 1, {{"count", "1"}}), "1 items");
        EXPECT_EQ(trFormat("Remove {reader}", {{"reader", "Sam’s Cat"}}), "Remove Sam’s Cat");
    }
}

}  // namespace
}  // namespace wf::test
