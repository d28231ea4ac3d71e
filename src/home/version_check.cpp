/*
 * Makes two requests in turn, one for an access token and one for the app information that the
 * token opens, then compares the published number with this build's. The routine run waits at each
 * request and gives the second reply to offerUpdate, which shows the popup or runs callBack. A
 * failed request also runs callBack and ends the check. The token lives only in the routine, while
 * addresses, credential and build number are read from the configured services.
 */
#include "home/version_check.h"

#include <string>
#include <vector>

#include "engine/log.h"
#include "home/app_check_records.h"
#include "platform/app_facts.h"
#include "platform/translations.h"
#include "services/app_services.h"
#include "services/base_utils_mono.h"
#include "services/popup_dialog.h"
#include "services/until_called.h"
#include "viewer/resource_replies.h"

namespace wf {

namespace {

constexpr const char* TOKEN_PATH = "/api/v2/auth/create";
constexpr const char* APP_INFO_PATH = "/api/v2/info/get_app_info";
constexpr const char* FORM_CONTENT_TYPE = "application/x-www-form-urlencoded";
// The app-info service knows the app under its older product name.
constexpr std::string_view PRODUCT_NAME = "wrenfold";
constexpr std::string_view SERVICE_PRODUCT_NAME = "duduziv";
// The service keeps one record per app for every platform, filed under this platform name.
constexpr const char* SERVICE_PLATFORM = "IPhonePlayer";

// The search resumes after the inserted text, so a replacement containing the searched text is not
// replaced again: "a" to "aa" turns "cab" into "caab". The searched text must not be empty, or the
// loop would not end.
std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The published number for one platform; 0 when the reply names none.
int publishedVersion(const std::optional<AppCheckAppVer>& entry) {
    // Either the entry or its number may be absent. The resulting 0 does not exceed a build number
    // of 0 or more, so it offers no update.
    return entry && entry->app_ver ? *entry->app_ver : 0;
}

}  // namespace

void VersionCheck::offerUpdate(PopupDialog* popup, const TextCallback& openStore, const std::string& info,
                               const Callback& callBack) const {
    Log::info("Get App Info returns : " + info);
    auto parsed = AppCheckReturn::fromJsonText(info);
    // Each level is optional and is tested before the next is read; the versions are dereferenced
    // below without another test.
    if (!parsed || !parsed->app || !parsed->app->app_versions) {
        Log::warning("appVersionCheck: the app information does not read" +
                     (parsed ? std::string(" (no app versions)") : ": " + parsed.error()));
        return;
    }
    const AppCheckAppVersions& versions = *parsed->app->app_versions;
    Log::info("App Vers:" + toJsonText(versions));
    const AppFacts& facts = m_services->appFacts;
    const AppPlatform platform = facts.platform();
    Log::info("Application.platform : " + std::string(appPlatformName(platform)));

    const AppConfig& config = m_services->config;
    const std::string identifier = facts.identifier();
    // Stays empty unless a newer version is found, which is how the test further down tells that
    // there is nothing to offer. Other platforms leave it empty too.
    std::string body;
    std::string storeLink;
    if (platform == AppPlatform::Android) {
        if (!versions.android)
            return;
        // Strictly greater: with build 12, a published 12 offers nothing and 13 offers the store.
        if (publishedVersion(versions.android) > config.buildVersionNumber) {
            body = tr("Please download the latest version from the Play Store.");
            storeLink = config.playStoreURL + identifier;
        }
    } else if (platform == AppPlatform::IPhonePlayer) {
        if (!versions.ios)
            return;
        if (publishedVersion(versions.ios) > config.buildVersionNumber) {
            body = tr("Please download the latest version from the App Store.");
            storeLink = config.appStoreURL + identifier;
        }
    }
    // Without a popup there is no way to ask, so a newer version is then treated like none.
    if (body.empty() || !popup) {
        if (callBack)
            callBack();
        return;
    }
    // No cancel action: a press outside the popup opens the store as well.
    popup->show(
        tr("App update available"), body,
        [openStore, storeLink] {
            // The press comes after this function has returned, so the link and the callback are
            // held as copies.
            if (openStore)
                openStore(storeLink);
        },
        tr("Ok"), nullptr, tr("Cancel"));
}

Routine VersionCheck::run(BaseUtilsMono& owner, Ref<PopupDialog> popup, TextCallback openStore,
                          Callback callBack) {
    Log::info("appVersionCheck()!!!");
    const AppConfig& config = m_services->config;
    // Each request is named before it is awaited: a lambda written inside the co_await is
    // miscompiled by GCC 12.
    const auto askForToken = [&](TextCallback answered, TextCallback failed) {
        // Names and values alternate in one flat list, here and in the forms, so an entry must be
        // added as a pair.
        const std::vector<std::string> headers{"Content-Type", FORM_CONTENT_TYPE, "Authorization",
                                               config.appInfoCredential};
        const std::vector<std::string> form{"grant_type", "client_credentials"};
        owner.postUrl(config.appInfoURL + TOKEN_PATH, std::optional(headers), form, answered, failed);
    };
    // The routine is suspended here until one of the two callbacks runs. The lambda and the locals
    // it refers to stay alive in the routine meanwhile.
    const Result<std::string> tokenReply = co_await untilAnswered(askForToken);
    if (!tokenReply) {
        Log::warning("appVersionCheck getAccessToken error:" + tokenReply.error());
        if (callBack)
            callBack();
        co_return;
    }
    // The reply carries the access token, so it is neither logged nor kept.
    auto token = GetTokenResponse::fromJsonText(*tokenReply);
    if (!token) {
        Log::warning("appVersionCheck: the token reply does not read: " + token.error());
        co_return;
    }
    // Reads the token, so it may only be called after the check above.
    const auto askForAppInfo = [&](TextCallback answered, TextCallback failed) {
        const std::string identifier = m_services->appFacts->identifier();
        const std::vector<std::string> headers{"Authorization", "Bearer " + token->access_token,
                                               "Content-Type", FORM_CONTENT_TYPE};
        // The platform sent is fixed, not the running one; offerUpdate picks the running
        // platform's entry from the reply.
        const std::vector<std::string> form{"app_id",
                                            replaceAll(identifier, PRODUCT_NAME, SERVICE_PRODUCT_NAME),
                                            "app_platform", SERVICE_PLATFORM};
        owner.postUrl(config.appInfoURL + APP_INFO_PATH, std::optional(headers), form, answered, failed);
    };
    const Result<std::string> info = co_await untilAnswered(askForAppInfo);
    if (!info) {
        if (callBack)
            callBack();
        co_return;
    }
    // The popup is looked up only now, after both waits, and offerUpdate accepts null.
    offerUpdate(popup.get(), openStore, *info, callBack);
}

}  // namespace wf
