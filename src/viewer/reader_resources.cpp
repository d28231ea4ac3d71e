// The teaching-resources panel and the resource e-mail: the app service half of the viewer.

#include "engine/log.h"
#include "platform/app_facts.h"
#include "platform/preferences.h"
#include "platform/translations.h"
#include "viewer/reader_scripts.h"
#include "viewer/reader_web_view.h"
#include "viewer/resource_replies.h"
#include "viewer/to_json_str.h"

namespace wf {

// ".cn" anywhere in the identifier selects the China values. The three getters below all ask here,
// so app id, client id and secret come from the same edition.
bool ReaderWebView::isChinaEdition() const {
    return m_services->appFacts->identifier().find(".cn") != std::string::npos;
}

std::string ReaderWebView::_AppId() const {
    return isChinaEdition() ? m_services->config.chinaAppId : m_services->config.globalAppId;
}

std::string ReaderWebView::_ClientId() const {
    return isChinaEdition() ? m_services->config.chinaClientId : m_services->config.globalClientId;
}

std::string ReaderWebView::_ClientSecret() const {
    return isChinaEdition() ? m_services->config.chinaClientSecret : m_services->config.globalClientSecret;
}

std::optional<std::string> ReaderWebView::storedEmail() const {
    return m_services->preferences->getString(std::string(PREF_EMAIL));
}

// The address is read at each call, so the panel follows what the preferences hold at that moment.
void ReaderWebView::javascriptSetResourcePanelInReader() {
    evaluate(resourcePanelScript(storedEmail()));
}

// A missing resource list counts as an empty one. The panel is filled in either case; with no
// entries the button that leads to it is hidden as well.
void ReaderWebView::javascriptSetResourceLinksInReader(const ReaderData& readerData) {
    const std::vector<std::string> entries =
        readerData.includedResources.value_or(std::vector<std::string>{});
    evaluate(resourceLinksScript(entries));
    if (entries.empty())
        evaluate(hideResourcesButtonScript());
}

void ReaderWebView::javascriptIFrameOpenLocalResourceInReader(const std::string& url) {
    Log::info("javascriptIFrameOpenLocalResourceInReader(" + url + ")");
    evaluate(localResourceOverlayScript(url));
}

// Works in two chained requests: the first fetches an access token, and its reply handler posts
// the e-mail request with that token. callBack gets the message of a send reply that could be
// read, and onError belongs to the second request; a failed token request shows a popup instead.
void ReaderWebView::doSendReaderResourceProcess(const std::string& email, const std::string& productId,
                                                TextCallback callBack, TextCallback onError) {
    // The requests are made through the owner, so without one nothing is sent.
    Behaviour* owner = m_host.owner.get();
    if (!owner) {
        Log::error("doSendReaderResourceProcess: the viewer has no screen");
        return;
    }
    TextMap tokenBody = {
        {"Application_id", m_services->appFacts->identifier()},
        {"clientId", _ClientId()},
        {"clientSecret", _ClientSecret()},
        {"appId", _AppId()},
        {"appName", m_services->appFacts->productName()},
    };
    // Left out while no id is known. A readable token reply stores its id in givenDeviceId, so the
    // next call sends it back.
    if (!givenDeviceId.empty())
        tokenBody.emplace_back("deviceId", givenDeviceId);

    const std::string apiURL = m_services->config.apiURL;
    // Headers are a flat list in which each name is followed by its value, so entries must be
    // added in pairs.
    const std::vector<std::string> jsonHeaders = {"Content-Type", "application/json"};
    const WebRequests requests = requestsOf(*owner);
    // The reply handler keeps its own copies of the address, product id, callbacks and request
    // object, because it uses them for the second request after this function's locals may be
    // gone.
    requests.postUrl(
        apiURL + "/appauth/createToken", jsonHeaders, toJsonStr(tokenBody),
        [this, requests, apiURL, email, productId, callBack, onError](const std::string& reply) {
            // Without a readable reply there is no access code, so the second request is not made.
            auto token = GetTokenResponse::fromJsonText(reply);
            if (!token) {
                Log::warning("doSendReaderResourceProcess: the token reply does not read: " + token.error());
                return;
            }
            givenDeviceId = token->deviceId;
            requests.postUrl(
                apiURL + "/resource/sendEmail?appId=" + _AppId(),
                {"KVT-Authorization", token->accessCode, "Content-Type", "application/json"},
                toJsonStr({{"Email", email}, {"ProductId", productId}}),
                [callBack](const std::string& sendReply) {
                    auto sent = SendResourceResponse::fromJsonText(sendReply);
                    if (!sent) {
                        Log::warning("doSendReaderResourceProcess: the send reply does not read: " +
                                     sent.error());
                        return;
                    }
                    // The callbacks are optional, hence the test before each call.
                    if (callBack)
                        callBack(sent->message);
                },
                [onError](const std::string& error) {
                    if (onError)
                        onError("{\"error\":" + error + "}");
                });
        },
        [this](const std::string& error) {
            showPopup(
                tr("Error getting access token!"),
                trFormat("An error has occurred!\n\n{error}\n\nplease try again later.", {{"error", error}}));
        });
}

}  // namespace wf
