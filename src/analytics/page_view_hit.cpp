/*
 * Copies the analytics settings out of the app's configuration, joins them with an optional reader
 * id into one address, and requests that address. Success and failure both end in a log line, so
 * the caller learns nothing of either.
 */
#include "analytics/page_view_hit.h"

#include "catalogue/app_config.h"
#include "catalogue/naming_rules.h"
#include "engine/log.h"
#include "services/web_requests.h"

namespace wf {

PageViewSettings PageViewSettings::fromConfig(const AppConfig& config) {
    return {config.analyticsEndpoint, config.analyticsTrackingId, config.analyticsClientId,
            config.analyticsDocumentHost, config.analyticsDocumentLocation};
}

std::string pageViewHitUrl(const PageViewSettings& settings, const std::optional<std::string>& readerId) {
    const std::string id = readerId.value_or(std::string());
    // For reader id R1 the path is R1HAHA and the title R1HAHAHA; without an id the fixed endings
    // stand alone, so neither is empty.
    return settings.endpoint + "?v=1" + "&tid=" + settings.trackingId + "&cid=" + settings.clientId +
           "&t=pageview" + "&dl=" + UrlEncode(settings.documentLocation) + "&dh=" + settings.documentHost +
           "&dp=" + UrlEncode(id + "HAHA") + "&dt=" + UrlEncode(id + "HAHAHA");
}

void sendPageViewHit(const WebRequests& requests, const PageViewSettings& settings,
                     const std::optional<std::string>& readerId) {
    requests.getUrl(
        pageViewHitUrl(settings, readerId),
        [](const std::string& reply) { Log::info("Get GA MP : " + reply); },
        [](const std::string& error) { Log::error("Get GA MP Error : " + error); });
}

}  // namespace wf
