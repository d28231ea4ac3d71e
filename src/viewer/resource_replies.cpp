#include "viewer/resource_replies.h"

namespace wf {

void GetTokenResponse::readJson(JsonReader& r) {
    r.withDefault("access_token", access_token);
    r.withDefault("accessCode", accessCode);
    r.withDefault("expiryAt", expiryAt);
    r.withDefault("deviceId", deviceId);
}

JsonResult<GetTokenResponse> GetTokenResponse::fromJsonText(std::string_view text) {
    return parseJsonRecord<GetTokenResponse>(text);
}

void SendResourceResponse::readJson(JsonReader& r) {
    r.withDefault("message", message);
}

JsonResult<SendResourceResponse> SendResourceResponse::fromJsonText(std::string_view text) {
    return parseJsonRecord<SendResourceResponse>(text);
}

}  // namespace wf
