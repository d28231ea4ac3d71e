/*
 * Maps the service's JSON replies onto plain structs: fields() binds each JSON key to its member,
 * and fromJsonText returns the parsed record or an error through Result.
 */
#include "viewer/resource_replies.h"

namespace wf {

void GetTokenResponse::fields(JsonFields& f) {
    // Keys must match the reply's exact spelling, snake case here and camel case below.
    f.withDefault("access_token", access_token);
    f.withDefault("accessCode", accessCode);
    f.withDefault("expiryAt", expiryAt);
    f.withDefault("deviceId", deviceId);
}

Result<GetTokenResponse> GetTokenResponse::fromJsonText(std::string_view text) {
    return parseJsonRecord<GetTokenResponse>(text);
}

void SendResourceResponse::fields(JsonFields& f) {
    f.withDefault("message", message);
}

Result<SendResourceResponse> SendResourceResponse::fromJsonText(std::string_view text) {
    return parseJsonRecord<SendResourceResponse>(text);
}

}  // namespace wf
