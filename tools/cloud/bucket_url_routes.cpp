#include <httplib.h>

#include "cloud/route_helpers.h"
#include "cloud/routes.h"

namespace wf {

// The promotion service tells the app where its bucket lies: a form POST naming the app, answered
// with the bucket's base URL (with the trailing "/" that the app cuts off).
void addBucketUrlRoutes(httplib::Server& server, const RouteContext& ctx) {
    for (const auto& pattern : servicePatterns(ctx, "/api/v1/promotion/phonicsblob")) {
        server.Post(pattern, [&ctx](const httplib::Request& req, httplib::Response& res) {
            if (!isFormRequest(req) || req.get_param_value("appName") != ctx.config->bucketAppName) {
                sendJson(res, 400,
                         {{"status", "error"}, {"statusCode", "400"}, {"error", "unknown appName"}});
                return;
            }
            sendJson(res, 200,
                     {{"status", "success"},
                      {"statusCode", "200"},
                      {"location", ctx.baseUrl + ctx.config->bucketPath + "/"}});
        });
    }
}

}  // namespace wf
