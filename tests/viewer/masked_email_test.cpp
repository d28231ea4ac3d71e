/*
 * Checks that maskedEmail() keeps the first letter, adds three stars whatever the length, and
 * keeps the text from the last '@' on; an accented letter keeps both its bytes, and empty input
 * stays empty.
 */
#include "viewer/masked_email.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

TEST(MaskedEmail, KeepsTheFirstLetterAndTheDomainOnly) {
    struct Case {
        const char* address;
        const char* masked;
    };
    for (const Case& c : {Case{"ann.smith@example.org", "a***@example.org"}, Case{"a@x.org", "a***@x.org"},
                          Case{"\xC3\xA9lodie@mail.fr", "\xC3\xA9***@mail.fr"},
                          Case{"a@b@relay.example", "a***@relay.example"}, Case{"@x.org", "***@x.org"},
                          Case{"not-an-address", "n***"}, Case{"", ""}}) {
        EXPECT_EQ(maskedEmail(c.address), c.masked) << c.address;
    }
}

}  // namespace
}  // namespace wf
