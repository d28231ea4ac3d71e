#pragma once

#include <string>
#include <string_view>

namespace wf {

// A parent's e-mail address as the log may show it: the first letter and the domain
// ("a***@example.org"), enough to tell two addresses apart when reading a log, never the address.
// Text without "@" keeps only its first letter; the empty text stays empty.
std::string maskedEmail(std::string_view address);

}  // namespace wf
