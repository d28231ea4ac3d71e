// The app-version check: once per start the app-info service says which version is published for
// each platform, and a newer one on the running platform is offered through its store.

#include <string>
#include <vector>

#include "engine/log.h"
#include "home/app_check_records.h"
#include "home/ui_icons_menu.h"
#include "platform/app_facts.h"
#include "viewer/resource_replies.h"
#include "widgets/ui_popup.h"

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

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The published number for one platform; 0 when the reply names none.
int publishedVersion(const std::optional<AppCheckAppVer>& entry) {
    return entry && entry->app_ver ? *entry->app_ver : 0;
}

// The app-info reply: offers the store when the running platform has a newer version published.
void offerUpdate(UIIconsMenu& menu, const std::string& info, const Callback& callBack) {
    Log::info("Get App Info returns : " + info);
    auto parsed = AppCheckReturn::fromJsonText(info);
    if (!parsed || !parsed->app || !parsed->app->app_versions) {
        Log::warning("appVersionCheck: the app information does not read" +
                     (parsed ? std::string(" (no app versions)") : ": " + parsed.error()));
        return;
    }
    const AppCheckAppVersions& versions = *parsed->app->app_versions;
    Log::info("App Vers:" + toJsonText(versions));
    const AppPlatform platform = menu.appFacts ? menu.appFacts->platform() : AppPlatform::LinuxPlayer;
    Log::info("Application.platform : " + std::string(appPlatformName(platform)));

    const std::string identifier = menu.appFacts ? menu.appFacts->identifier() : std::string();
    std::string body;
    std::string storeLink;
    if (platform == AppPlatform::Android) {
        if (!versions.android)
            return;
        if (publishedVersion(versions.android) > menu.buildVersionNumber) {
            body = "Please download the latest version from the Play Store.";
            storeLink = menu.playStoreURL + identifier;
        }
    } else if (platform == AppPlatform::IPhonePlayer) {
        if (!versions.ios)
            return;
        if (publishedVersion(versions.ios) > menu.buildVersionNumber) {
            body = "Please download the latest version from the App Store.";
            storeLink = menu.appStoreURL + identifier;
        }
    }
    UIPopup* popup = menu.popupPanel.get();
    if (body.empty() || !popup) {
        if (callBack)
            callBack();
        return;
    }
    // No cancel action: a press outside the popup opens the store as well.
    popup->show(
        "App update available", body,
        [menuRef = Ref<UIIconsMenu>(&menu), storeLink] {
            if (UIIconsMenu* m = menuRef.get())
                m->leaveAppTo(storeLink);
        },
        "Ok", nullptr, "Cancel");
}

}  // namespace

void UIIconsMenu::configureInstallation(const AppConfig& config) {
    appInfoURL = config.appInfoURL;
    appInfoCredential = config.appInfoCredential;
    playStoreURL = config.playStoreURL;
    appStoreURL = config.appStoreURL;
    buildVersionNumber = config.buildVersionNumber;
}

void UIIconsMenu::appVersionCheck(Callback callBack) {
    Log::info("appVersionCheck()!!!");
    const std::vector<std::string> headers{"Content-Type", FORM_CONTENT_TYPE, "Authorization",
                                           appInfoCredential};
    const std::vector<std::string> form{"grant_type", "client_credentials"};
    postUrl(
        appInfoURL + TOKEN_PATH, std::optional(headers), form,
        [this, callBack](const std::string& reply) {
            // The reply carries the access token, so it is neither logged nor kept.
            auto token = GetTokenResponse::fromJsonText(reply);
            if (!token) {
                Log::warning("appVersionCheck: the token reply does not read: " + token.error());
                return;
            }
            const std::string identifier = appFacts ? appFacts->identifier() : std::string();
            const std::vector<std::string> infoHeaders{"Authorization", "Bearer " + token->access_token,
                                                       "Content-Type", FORM_CONTENT_TYPE};
            const std::vector<std::string> infoForm{
                "app_id", replaceAll(identifier, PRODUCT_NAME, SERVICE_PRODUCT_NAME), "app_platform",
                SERVICE_PLATFORM};
            postUrl(
                appInfoURL + APP_INFO_PATH, std::optional(infoHeaders), infoForm,
                [this, callBack](const std::string& info) { offerUpdate(*this, info, callBack); },
                [callBack](const std::string&) {
                    if (callBack)
                        callBack();
                });
        },
        [callBack](const std::string& error) {
            Log::warning("appVersionCheck getAccessToken error:" + error);
            if (callBack)
                callBack();
        });
}

}  // namespace wf
