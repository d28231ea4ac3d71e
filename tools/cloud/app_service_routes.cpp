/*
 * Serves two POST calls with JSON bodies. createToken trades the app's credentials for the access
 * code held in the context, and sendEmail wants that code in its KVT-Authorization header before
 * it adds a request to the outbox. Each check answers and returns at once, so a request gets the
 * status of the first check that it does not pass.
 */
#include <httplib.h>

#include <chrono>

#include "cloud/route_helpers.h"
#include "cloud/routes.h"
#include "cloud/secrets.h"

namespace wf {
namespace {

// The member `name` of a JSON object body when it is a string; empty otherwise.
std::string textMember(const Json& body, const char* name) {
    // The body must have passed readJsonBody, which makes sure that it is an object.
    auto it = body.find(name);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool readJsonBody(const httplib::Request& req, Json& body) {
    // The last argument turns exceptions off, so malformed text gives a discarded value. Arrays
    // and bare values parse but are refused as well.
    body = Json::parse(req.body, nullptr, false);
    return !body.is_discarded() && body.is_object();
}

void createToken(const RouteContext& ctx, const httplib::Request& req, httplib::Response& res) {
    const AppServiceSettings& s = ctx.config->appService;
    Json body;
    if (!readJsonBody(req, body)) {
        sendJson(res, 400, {{"message", "The request body must be a JSON object."}});
        return;
    }
    // textMember gives "" for an absent member, which would equal an unset setting; the two
    // emptiness tests stop such a match.
    bool known = !s.clientId.empty() && !s.appId.empty() && textMember(body, "clientId") == s.clientId &&
                 textMember(body, "appId") == s.appId &&
                 secretEquals(textMember(body, "clientSecret"), s.clientSecret);
    if (!known) {
        sendJson(res, 401, {{"message", "Invalid client credentials."}});
        return;
    }
    // A device that already has an identifier keeps it; a new one is given one.
    std::string deviceId = textMember(body, "deviceId");
    if (deviceId.empty())
        deviceId = randomGuid();
    auto expiry = std::chrono::system_clock::now() + std::chrono::hours(1);
    // Whole seconds since the Unix epoch, one hour ahead: at 1000 the reply says 4600.
    auto expiryAt = std::chrono::duration_cast<std::chrono::seconds>(expiry.time_since_epoch()).count();
    sendJson(res, 200, {{"accessCode", ctx.appAccessCode}, {"expiryAt", expiryAt}, {"deviceId", deviceId}});
}

// Checks the access code, then the app id, then the body and its members. The outbox is touched
// only when all of them have passed.
void sendEmail(const RouteContext& ctx, const httplib::Request& req, httplib::Response& res) {
    const AppServiceSettings& s = ctx.config->appService;
    if (!secretEquals(req.get_header_value("KVT-Authorization"), ctx.appAccessCode)) {
        sendJson(res, 401, {{"message", "Unauthorized."}});
        return;
    }
    // The app id comes from the request parameters, while Email and ProductId are members of the
    // JSON body.
    std::string appId = req.get_param_value("appId");
    if (s.appId.empty() || appId != s.appId) {
        sendJson(res, 403, {{"message", "Unknown appId."}});
        return;
    }
    Json body;
    if (!readJsonBody(req, body)) {
        sendJson(res, 400, {{"message", "The request body must be a JSON object."}});
        return;
    }
    std::string email = textMember(body, "Email");
    std::string productId = textMember(body, "ProductId");
    // A missing or non-string Email reads as "" and is caught here too.
    if (email.find('@') == std::string::npos) {
        sendJson(res, 400, {{"message", "Please give a valid email address."}});
        return;
    }
    if (productId.empty()) {
        sendJson(res, 400, {{"message", "Please name the reader."}});
        return;
    }
    ReplyJson record = {{"appId", appId}, {"Email", email}, {"ProductId", productId}};
    // An indent of -1 keeps the record on one line, and `replace` puts a substitute character for
    // invalid UTF-8 where dump would otherwise throw.
    ctx.outbox->append(record.dump(-1, ' ', false, ReplyJson::error_handler_t::replace));
    sendJson(res, 200, {{"message", "The teaching resources for " + productId + " are on their way."}});
}

}  // namespace

// The app service: an access code for the app's credentials, then the resource e-mail request,
// which is kept in the outbox instead of being mailed.
void addAppServiceRoutes(httplib::Server& server, const RouteContext& ctx) {
    for (const auto& pattern : servicePatterns(ctx, "/appauth/createToken")) {
        server.Post(pattern, [&ctx](const httplib::Request& req, httplib::Response& res) {
            createToken(ctx, req, res);
        });
    }
    for (const auto& pattern : servicePatterns(ctx, "/resource/sendEmail")) {
        server.Post(pattern, [&ctx](const httplib::Request& req, httplib::Response& res) {
            sendEmail(ctx, req, res);
        });
    }
}

}  // namespace wf
