/*
 * Builds route patterns, sends JSON replies and splits the raw request target. The views returned
 * for path and query point into the request's own string, so they must not outlive it.
 */
#include "cloud/route_helpers.h"

#include <httplib.h>

#include "cloud/routes.h"

namespace wf {
namespace {

// Route patterns are regular expressions; service paths are matched literally.
std::string regexEscape(std::string_view text) {
    // "/a.b" becomes "/a\.b", so the dot matches only a dot.
    std::string out;
    for (char c : text) {
        if (std::string_view(".^$|()[]{}*+?\\").find(c) != std::string_view::npos)
            out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

std::vector<std::string> servicePatterns(const RouteContext& ctx, std::string_view path) {
    std::vector<std::string> patterns{regexEscape(path)};
    if (!ctx.config->stagingPrefix.empty())
        patterns.push_back(regexEscape(ctx.config->stagingPrefix + std::string(path)));
    return patterns;
}

void sendJson(httplib::Response& res, int status, const ReplyJson& body) {
    res.status = status;
    // Invalid UTF-8 in a string is replaced; the default error handler would throw instead of
    // producing a reply.
    res.set_content(body.dump(-1, ' ', false, ReplyJson::error_handler_t::replace), "application/json");
}

bool isFormRequest(const httplib::Request& req) {
    return req.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded");
}

std::string_view rawPath(const httplib::Request& req) {
    std::string_view target = req.target;
    // Without a "?", find gives npos and substr takes the whole target.
    return target.substr(0, target.find('?'));
}

std::string_view rawQuery(const httplib::Request& req) {
    std::string_view target = req.target;
    size_t mark = target.find('?');
    return mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
}

}  // namespace wf
