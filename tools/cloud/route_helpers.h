#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/json.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace wf {

struct RouteContext;

// Replies list their members in the order written, as the real services do.
using ReplyJson = nlohmann::ordered_json;

// Route patterns for a service path: the path itself and, when set, under the staging prefix.
std::vector<std::string> servicePatterns(const RouteContext& ctx, std::string_view path);

void sendJson(httplib::Response& res, int status, const ReplyJson& body);

bool isFormRequest(const httplib::Request& req);
// The target's path part exactly as received, before any percent-decoding.
std::string_view rawPath(const httplib::Request& req);
// The target's query exactly as received; empty when there is none.
std::string_view rawQuery(const httplib::Request& req);

}  // namespace wf
