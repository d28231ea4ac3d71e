#include "cloud/cloud_config.h"

#include <fstream>
#include <sstream>

namespace wf {
namespace {

// Copies member `name` of `object` into `out` when present; a wrong type is an error.
template <typename T>
bool readMember(const Json& object, const char* name, T& out, std::string& error) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null())
        return true;
    try {
        out = it->get<T>();
        return true;
    } catch (const Json::exception&) {
        error = std::string("settings member '") + name + "' has the wrong type";
        return false;
    }
}

bool readAppInfo(const Json& json, AppInfoSettings& s, std::string& error) {
    if (!json.is_object()) {
        error = "settings member 'appInfo' must be an object";
        return false;
    }
    return readMember(json, "clientId", s.clientId, error) &&
           readMember(json, "clientSecret", s.clientSecret, error) &&
           readMember(json, "accessToken", s.accessToken, error) &&
           readMember(json, "appId", s.appId, error) &&
           readMember(json, "androidVersion", s.androidVersion, error) &&
           readMember(json, "iosVersion", s.iosVersion, error) &&
           readMember(json, "windowsVersion", s.windowsVersion, error) &&
           readMember(json, "macVersion", s.macVersion, error);
}

bool readAppService(const Json& json, AppServiceSettings& s, std::string& error) {
    if (!json.is_object()) {
        error = "settings member 'appService' must be an object";
        return false;
    }
    return readMember(json, "clientId", s.clientId, error) &&
           readMember(json, "clientSecret", s.clientSecret, error) &&
           readMember(json, "appId", s.appId, error) && readMember(json, "accessCode", s.accessCode, error);
}

}  // namespace

std::string loadCloudSettings(const std::string& path, CloudConfig& config) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "cannot read settings file " + path;
    std::stringstream text;
    text << in.rdbuf();
    Json json = Json::parse(text.str(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return "settings file " + path + " is not a JSON object";

    std::string error;
    bool ok = readMember(json, "port", config.port, error) &&
              readMember(json, "bucket", config.bucketDir, error) &&
              readMember(json, "bucketPath", config.bucketPath, error) &&
              readMember(json, "stagingPrefix", config.stagingPrefix, error) &&
              readMember(json, "appName", config.bucketAppName, error) &&
              readMember(json, "requestLog", config.requestLogFile, error) &&
              readMember(json, "outbox", config.outboxFile, error) &&
              readMember(json, "hits", config.hitsFile, error) &&
              readMember(json, "tlsCert", config.tlsCert, error) &&
              readMember(json, "tlsKey", config.tlsKey, error);
    if (ok && json.contains("appInfo"))
        ok = readAppInfo(json["appInfo"], config.appInfo, error);
    if (ok && json.contains("appService"))
        ok = readAppService(json["appService"], config.appService, error);
    if (ok && json.contains("faults")) {
        if (!json["faults"].is_array())
            return "settings member 'faults' must be an array";
        for (const auto& item : json["faults"]) {
            auto rule = faultRuleFromJson(item, error);
            if (!rule)
                return error;
            config.faults.push_back(std::move(*rule));
        }
    }
    return ok ? std::string() : error;
}

std::string checkCloudConfig(const CloudConfig& config) {
    if (config.port < 0 || config.port > 65535)
        return "the port must lie between 0 and 65535";
    auto isPrefix = [](const std::string& p) { return p.size() > 1 && p.front() == '/' && p.back() != '/'; };
    if (!isPrefix(config.bucketPath))
        return "the bucket path must start with '/' and not end with it";
    if (!config.stagingPrefix.empty() && !isPrefix(config.stagingPrefix)) {
        return "the staging prefix must start with '/' and not end with it";
    }
    if (config.tlsCert.empty() != config.tlsKey.empty())
        return "TLS needs both a certificate and a key";
    return {};
}

}  // namespace wf
