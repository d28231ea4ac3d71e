#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/json.h"

namespace wf {

// The app service's token reply (also the app-info service's). Absent members stay empty or zero.
struct GetTokenResponse {
    std::string access_token;
    std::string accessCode;
    int64_t expiryAt = 0;
    std::string deviceId;

    void fields(JsonFields& f);
    static Result<GetTokenResponse> fromJsonText(std::string_view text);
};

// The app service's reply to the resource e-mail request.
struct SendResourceResponse {
    std::string message;

    void fields(JsonFields& f);
    static Result<SendResourceResponse> fromJsonText(std::string_view text);
};

}  // namespace wf
