#pragma once

#include <string>
#include <utility>
#include <vector>

namespace wf {

// Name, value pairs in the order they are to be written.
using TextMap = std::vector<std::pair<std::string, std::string>>;

// The compact JSON object of the pairs in order, both sides as JSON strings, no blanks: the body
// of the app service's requests. No pairs give "{}".
std::string toJsonStr(const TextMap& d);

}  // namespace wf
