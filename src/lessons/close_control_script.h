#pragma once

#include <string>

namespace wf {

// Evaluated in a lesson page after every load: the page's home button and a quit button (added
// where the page has none, with the close picture two folders up) both send the close message.
std::string closeControlScript();

}  // namespace wf
