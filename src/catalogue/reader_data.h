#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/json.h"

namespace wf {

// One entry of the catalogue's `readers`. Every member may be missing from the text; the members
// the app does not use are carried so a record written back loses nothing.
struct ReaderData {
    std::optional<std::string> id;  // level name + "/" + reader name
    std::optional<std::string> cover;
    std::optional<std::string> version;
    std::optional<std::vector<std::string>> resources;
    std::optional<std::vector<std::string>> includedResources;
    std::optional<std::vector<std::string>> resourceTargets;

    void fields(JsonFields& f);

    bool operator==(const ReaderData&) const = default;
};

}  // namespace wf
