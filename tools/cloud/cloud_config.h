#pragma once

#include <string>
#include <vector>

#include "cloud/fault_rule.h"

namespace wf {

// The app-info service: a Basic client credential buys a bearer token, which buys the app record.
struct AppInfoSettings {
    std::string clientId;
    std::string clientSecret;
    // Unset: a random token is made at start.
    std::string accessToken;
    // Set: get_app_info answers only for this `app_id`.
    std::string appId;
    // Published versions per platform. 1 is this build's own number, so by default no update is
    // offered anywhere.
    int androidVersion = 1;
    int iosVersion = 1;
    int windowsVersion = 1;
    int macVersion = 1;
};

// The app service: client id, secret and app id buy an access code for the resource e-mail.
struct AppServiceSettings {
    std::string clientId;
    std::string clientSecret;
    std::string appId;
    // Unset: a random code is made at start.
    std::string accessCode;
};

struct CloudConfig {
    // 0 picks a free port. The server only ever binds the loopback address.
    int port = 8080;
    // Folder whose files are the bucket; unset serves no bucket.
    std::string bucketDir;
    // URL path under which the bucket folder appears; the bucket-URL service points here.
    std::string bucketPath = "/Rivadiv";
    // The service routes answer again under this prefix, for the app's staging endpoints
    // (staging is recognised by "stg-" in the app's URLs). Empty: no staging routes.
    std::string stagingPrefix = "/stg-api";
    // The one `appName` the bucket-URL service knows.
    std::string bucketAppName = "duduziv";
    AppInfoSettings appInfo;
    AppServiceSettings appService;
    // Empty: kept in memory only; "-": standard output.
    std::string requestLogFile;
    std::string outboxFile;
    std::string hitsFile;
    // Both set: speak HTTPS with this PEM certificate and key.
    std::string tlsCert;
    std::string tlsKey;
    std::vector<FaultRule> faults;
    // How long an idle client connection is kept open for its next request. A stop closes every
    // connection at once, whatever this says.
    int keepAliveSeconds = 2;
};

// Reads a JSON settings file over `config`; members it lacks keep their values. A failure's reason
// never quotes a value from the file (it holds secrets).
Result<> loadCloudSettings(const std::string& path, CloudConfig& config);
// Whether the settings make a server that can run.
Result<> checkCloudConfig(const CloudConfig& config);

}  // namespace wf
