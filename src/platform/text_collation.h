#pragma once

#include <string>
#include <vector>

namespace wf {

// The platform's culture-aware ordering of texts: the collation of the user's locale (ICU), or the
// language-neutral root collation where the locale names none (C, POSIX). Letters compare before
// their case ("apple" < "Banana" < "banana2"), digits before letters, blanks and punctuation
// before both. Texts that are not valid UTF-8 still order, by their bytes where they tie.
// Sorts in place, ascending; equal texts keep their order.
void sortCultureAware(std::vector<std::string>& texts);

}  // namespace wf
