#include <httplib.h>

#include "cloud/route_helpers.h"
#include "cloud/routes.h"

namespace wf {

// The analytics collector keeps each hit's query exactly as it arrived, undecoded, because how
// the app encoded it is what the tests look at.
void addAnalyticsRoutes(httplib::Server& server, const RouteContext& ctx) {
    server.Get("/collect", [&ctx](const httplib::Request& req, httplib::Response& res) {
        if (req.method == "GET")
            ctx.hits->append(rawQuery(req));
        res.status = 200;
    });
}

}  // namespace wf
