#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/json.h"

namespace wf {

// The bucket-URL service's reply. Only `location` is used; the others are carried.
struct GetBucketURLReturn {
    std::optional<std::string> status;
    std::optional<std::string> statusCode;
    std::optional<std::string> location;

    void fields(JsonFields& f);

    static Result<GetBucketURLReturn> fromJsonText(std::string_view text);

    bool operator==(const GetBucketURLReturn&) const = default;
};

}  // namespace wf
