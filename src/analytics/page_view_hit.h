#pragma once

#include <optional>
#include <string>

namespace wf {

class WebRequests;
struct AppConfig;

// Where page views are reported and under which property; deployment settings.
struct PageViewSettings {
    std::string endpoint;  // the collector's address, path "/collect"
    std::string trackingId;
    std::string clientId;
    std::string documentHost;
    std::string documentLocation;

    static PageViewSettings fromConfig(const AppConfig& config);
};

// The hit's URL (Measurement Protocol version 1). Only the location, path and title go through
// the bucket's UrlEncode, so an id's "&" is sent as it is; the collector's records depend on it.
std::string pageViewHitUrl(const PageViewSettings& settings, const std::optional<std::string>& readerId);

// Sends one hit for a page opened in the viewer; the outcome is only logged.
void sendPageViewHit(const WebRequests& requests, const PageViewSettings& settings,
                     const std::optional<std::string>& readerId);

}  // namespace wf
