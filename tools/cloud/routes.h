#pragma once

#include <string>

#include "cloud/cloud_config.h"
#include "cloud/record_file.h"

namespace httplib {
class Server;
}

namespace wf {

// What the route handlers share. The server fills it before it starts answering and does not
// change it afterwards, except through the record files, which lock themselves.
struct RouteContext {
    const CloudConfig* config = nullptr;
    // "http://127.0.0.1:PORT" (or https), known once the port is bound.
    std::string baseUrl;
    // The tokens in force: configured, or made at start when the configuration left them unset.
    std::string infoAccessToken;
    std::string appAccessCode;
    RecordFile* outbox = nullptr;
    RecordFile* hits = nullptr;
};

// Each service registers its own routes. The bucket's catch-all goes last.
void addBucketUrlRoutes(httplib::Server& server, const RouteContext& ctx);
void addAppInfoRoutes(httplib::Server& server, const RouteContext& ctx);
void addAppServiceRoutes(httplib::Server& server, const RouteContext& ctx);
void addAnalyticsRoutes(httplib::Server& server, const RouteContext& ctx);
void addBucketRoutes(httplib::Server& server, const RouteContext& ctx);

}  // namespace wf
