#pragma once

#include <string>
#include <string_view>

namespace wf {

// Compares a presented credential with the configured one in time that does not depend on where
// they differ. An unset (empty) configured value never matches, so a stand-in started without a
// credential refuses everyone instead of accepting anything.
bool secretEquals(std::string_view presented, std::string_view configured);

// Fresh random values for tokens and device identifiers that the command line left unset.
std::string randomHex(std::size_t bytes);
// 8-4-4-4-12 lower-case hexadecimal, the form the app service uses for device identifiers.
std::string randomGuid();

}  // namespace wf
