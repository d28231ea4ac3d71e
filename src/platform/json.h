#pragma once

#include <nlohmann/json.hpp>

namespace wf {

// The one JSON type of the app; records read and write themselves through it.
using Json = nlohmann::json;

}  // namespace wf
