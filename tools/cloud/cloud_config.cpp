/*
 * Fills a CloudConfig from a JSON file and checks that a config is consistent. Loading copies the
 * plain members first, then the two nested service objects, then the fault rules, and returns the
 * first failure it finds. A failed load can leave the config partly changed, so the caller should
 * not go on with it. The check is separate because flags may still change the values after the
 * file is read.
 */
#include "cloud/cloud_config.h"

#include <fstream>
#include <initializer_list>
#include <sstream>

namespace wf {
namespace {

// Copies member `name` of `object` into `out` when present; a wrong type is an error.
template <typename T>
Result<> readMember(const Json& object, const char* name, T& out) {
    // A missing member and an explicit null are treated alike: `out` keeps the value it had, which
    // is how defaults survive.
    auto it = object.find(name);
    if (it == object.end() || it->is_null())
        return {};
    try {
        out = it->get<T>();
        return {};
    } catch (const Json::exception&) {
        return Error{std::string("settings member '") + name + "' has the wrong type"};
    }
}

// The first failure, in the order the members are read.
Result<> firstFailure(std::initializer_list<Result<>> reads) {
    // The reads have all run by now, since the list is built before the call. A wrong type in one
    // member therefore does not keep later members from being copied.
    for (const Result<>& read : reads) {
        if (!read)
            return read;
    }
    return {};
}

Result<> readAppInfo(const Json& json, AppInfoSettings& s) {
    if (!json.is_object())
        return Error{"settings member 'appInfo' must be an object"};
    return firstFailure(
        {readMember(json, "clientId", s.clientId), readMember(json, "clientSecret", s.clientSecret),
         readMember(json, "accessToken", s.accessToken), readMember(json, "appId", s.appId),
         readMember(json, "androidVersion", s.androidVersion), readMember(json, "iosVersion", s.iosVersion),
         readMember(json, "windowsVersion", s.windowsVersion), readMember(json, "macVersion", s.macVersion)});
}

Result<> readAppService(const Json& json, AppServiceSettings& s) {
    if (!json.is_object())
        return Error{"settings member 'appService' must be an object"};
    return firstFailure({readMember(json, "clientId", s.clientId),
                         readMember(json, "clientSecret", s.clientSecret), readMember(json, "appId", s.appId),
                         readMember(json, "accessCode", s.accessCode)});
}

}  // namespace

Result<> loadCloudSettings(const std::string& path, CloudConfig& config) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Error{"cannot read settings file " + path};
    std::stringstream text;
    text << in.rdbuf();
    // The last argument turns exceptions off: bad JSON gives a discarded value, which the next
    // test catches.
    Json json = Json::parse(text.str(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return Error{"settings file " + path + " is not a JSON object"};

    if (Result<> read = firstFailure(
            {readMember(json, "port", config.port), readMember(json, "bucket", config.bucketDir),
             readMember(json, "bucketPath", config.bucketPath),
             readMember(json, "stagingPrefix", config.stagingPrefix),
             readMember(json, "appName", config.bucketAppName),
             readMember(json, "requestLog", config.requestLogFile),
             readMember(json, "outbox", config.outboxFile), readMember(json, "hits", config.hitsFile),
             readMember(json, "tlsCert", config.tlsCert), readMember(json, "tlsKey", config.tlsKey)});
        !read)
        return read;
    // Unlike a plain member, a null here is an error, because contains() is true for it and it is
    // not an object.
    if (json.contains("appInfo")) {
        if (Result<> read = readAppInfo(json["appInfo"], config.appInfo); !read)
            return read;
    }
    if (json.contains("appService")) {
        if (Result<> read = readAppService(json["appService"], config.appService); !read)
            return read;
    }
    if (json.contains("faults")) {
        if (!json["faults"].is_array())
            return Error{"settings member 'faults' must be an array"};
        // Rules are appended in file order; those before a bad one stay in the config when the
        // load fails.
        for (const auto& item : json["faults"]) {
            Result<FaultRule> rule = faultRuleFromJson(item);
            if (!rule)
                return rule.failure();
            config.faults.push_back(std::move(*rule));
        }
    }
    return {};
}

Result<> checkCloudConfig(const CloudConfig& config) {
    if (config.port < 0 || config.port > 65535)
        return Error{"the port must lie between 0 and 65535"};
    // The path is glued directly behind a base URL that has no trailing slash. "/stg-api" passes;
    // "/", "/a/" and "a" do not.
    auto isPrefix = [](const std::string& p) { return p.size() > 1 && p.front() == '/' && p.back() != '/'; };
    if (!isPrefix(config.bucketPath))
        return Error{"the bucket path must start with '/' and not end with it"};
    if (!config.stagingPrefix.empty() && !isPrefix(config.stagingPrefix))
        return Error{"the staging prefix must start with '/' and not end with it"};
    // The two tests differ when exactly one name is set. Both empty means plain HTTP, and the
    // server later looks at the certificate name alone to choose TLS.
    if (config.tlsCert.empty() != config.tlsKey.empty())
        return Error{"TLS needs both a certificate and a key"};
    if (config.keepAliveSeconds < 1)
        return Error{"an idle connection must be kept for at least a second"};
    return {};
}

}  // namespace wf
