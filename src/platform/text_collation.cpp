#include "platform/text_collation.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace wf {

namespace {

std::unique_ptr<icu::Collator> makeCollator() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale& locale = icu::Locale::getDefault();
    // ICU reads "C" and "POSIX" as en_US_POSIX, whose ordering is by code point: the plain byte
    // order, which is not culture-aware. Those mean "no particular culture" here.
    const bool neutral = std::strcmp(locale.getVariant(), "POSIX") == 0;
    std::unique_ptr<icu::Collator> collator(
        icu::Collator::createInstance(neutral ? icu::Locale::getRoot() : locale, status));
    if (U_FAILURE(status))
        return nullptr;
    return collator;
}

}  // namespace

void sortCultureAware(std::vector<std::string>& texts) {
    static const std::unique_ptr<icu::Collator> collator = makeCollator();
    std::stable_sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) {
        if (collator) {
            UErrorCode status = U_ZERO_ERROR;
            const UCollationResult r =
                collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                      icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
            if (U_SUCCESS(status) && r != UCOL_EQUAL)
                return r == UCOL_LESS;
        }
        return a < b;
    });
}

}  // namespace wf
