#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/reader_data.h"
#include "platform/json.h"

namespace wf {

// The catalogue, `Manifest.json`. Only `readers` is required: without it no tree can be built.
struct ReadersManifest {
    std::optional<std::string> coverszip;
    std::optional<std::string> version;
    std::optional<std::string> homeUrl;
    std::optional<std::string> termsUrl;
    std::optional<std::string> privacyUrl;
    std::optional<std::string> queriesEmail;
    std::optional<std::string> customerServiceEmail;
    std::vector<ReaderData> readers;

    void fields(JsonFields& f);

    // A text that is not JSON, has no `readers` or has a member of the wrong type gives a
    // failure whose error names the fault.
    static Result<ReadersManifest> fromJsonText(std::string_view text);

    bool operator==(const ReadersManifest&) const = default;
};

}  // namespace wf
