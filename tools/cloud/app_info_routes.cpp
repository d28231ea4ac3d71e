/*
 * Serves two form POSTs from the configured settings. The first checks HTTP Basic credentials and
 * hands out the access token held in the context; the second wants that token back as a Bearer
 * header and answers with the version numbers. Both handlers read the same token and make none of
 * their own. They hold the context by reference, so it has to outlive the server's use of them.
 */
#include <httplib.h>

#include "cloud/route_helpers.h"
#include "cloud/routes.h"
#include "cloud/secrets.h"

namespace wf {
namespace {

// Gives the same number twice, as a number and as text: 12 becomes 12 and "12".
ReplyJson appVersion(int version) {
    return {{"app_ver", version}, {"app_display_ver", std::to_string(version)}};
}

// The id doubles as the app's name, and the installer and change log members are sent with empty
// values.
ReplyJson appCheckReturn(const AppInfoSettings& s, const std::string& appId) {
    ReplyJson versions = {{"android", appVersion(s.androidVersion)},
                          {"ios", appVersion(s.iosVersion)},
                          {"windows", appVersion(s.windowsVersion)},
                          {"mac", appVersion(s.macVersion)}};
    ReplyJson app = {{"app_id", appId},
                     {"app_name", appId},
                     {"app_installer_win_url", ""},
                     {"app_installer_win_size", 0},
                     {"app_installer_osx_url", ""},
                     {"app_installer_osx_size", 0},
                     {"app_change_log_path_contents", ""},
                     {"app_versions", versions}};
    return {{"app", app}};
}

}  // namespace

// The app-info service: an OAuth 2.0 client-credentials token, then the published app versions.
void addAppInfoRoutes(httplib::Server& server, const RouteContext& ctx) {
    for (const auto& pattern : servicePatterns(ctx, "/api/v2/auth/create")) {
        server.Post(pattern, [&ctx](const httplib::Request& req, httplib::Response& res) {
            const AppInfoSettings& s = ctx.config->appInfo;
            // An unset id or secret must not let an empty credential through.
            bool configured = !s.clientId.empty() && !s.clientSecret.empty();
            // The helper returns a header name and value; `second` is the value, "Basic " and the
            // encoded id and secret, which can be compared with the whole header.
            std::string expected =
                configured ? httplib::make_basic_authentication_header(s.clientId, s.clientSecret).second
                           : "";
            if (!secretEquals(req.get_header_value("Authorization"), expected)) {
                res.set_header("WWW-Authenticate", "Basic");
                sendJson(res, 401, {{"error", "invalid_client"}});
                return;
            }
            // Checked after the credentials, so a wrong client gets 401 whatever its form holds.
            if (!isFormRequest(req) || req.get_param_value("grant_type") != "client_credentials") {
                sendJson(res, 400, {{"error", "unsupported_grant_type"}});
                return;
            }
            sendJson(res, 200,
                     {{"access_token", ctx.infoAccessToken}, {"token_type", "Bearer"}, {"expires_in", 3600}});
        });
    }
    for (const auto& pattern : servicePatterns(ctx, "/api/v2/info/get_app_info")) {
        server.Post(pattern, [&ctx](const httplib::Request& req, httplib::Response& res) {
            const AppInfoSettings& s = ctx.config->appInfo;
            // The token comes first, so a caller without it gets 401 and cannot tell known app ids
            // from unknown ones.
            if (!secretEquals(req.get_header_value("Authorization"), "Bearer " + ctx.infoAccessToken)) {
                res.set_header("WWW-Authenticate", "Bearer");
                sendJson(res, 401, {{"error", "invalid_token"}});
                return;
            }
            std::string appId = req.get_param_value("app_id");
            // The platform must be given but does not shape the answer, which lists all four
            // platforms.
            if (!isFormRequest(req) || appId.empty() || req.get_param_value("app_platform").empty()) {
                sendJson(res, 400, {{"error", "app_id and app_platform are required"}});
                return;
            }
            // With no app id configured, any non-empty id is accepted and echoed in the reply.
            if (!s.appId.empty() && appId != s.appId) {
                sendJson(res, 404, {{"error", "unknown app_id"}});
                return;
            }
            sendJson(res, 200, appCheckReturn(s, appId));
        });
    }
}

}  // namespace wf
