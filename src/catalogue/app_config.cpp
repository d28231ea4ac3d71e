#include "catalogue/app_config.h"

#include <fstream>
#include <set>
#include <sstream>

#include "engine/log.h"

namespace wf {

void AppConfig::fields(JsonFields& f) {
    std::set<std::string, std::less<>> known;
    visitSettings(*this, [&](std::string_view name, auto& value) {
        known.emplace(name);
        f.withDefault(name, value);
    });
    // Unknown names are kept out of the error path (older builds must accept newer files), but a
    // misspelt setting would otherwise be ignored without a trace.
    if (JsonReader* r = f.reading()) {
        for (const auto& [name, value] : r->object().items()) {
            if (!known.count(name))
                Log::warning("AppConfig: unknown setting \"" + name + "\" ignored");
        }
        checkBounds(*r);
    }
}

void AppConfig::checkBounds(JsonReader& reader) const {
    // A bound set to nothing would switch off what it bounds (a time-out or speed of 0 is none to
    // the HTTP client, a ratio of 0 or a package size of 0 no limit), so it fails the file as a
    // wrong type does instead of leaving a wait or a download without an end.
    const auto atLeast = [&reader](std::string_view name, int value, int least) {
        if (value < least)
            reader.fail("member '" + std::string(name) + "' should be at least " + std::to_string(least) +
                        " but is " + std::to_string(value));
    };
    atLeast("connectTimeoutSeconds", connectTimeoutSeconds, 1);
    atLeast("lowSpeedLimitBytesPerSecond", lowSpeedLimitBytesPerSecond, 1);
    atLeast("lowSpeedTimeSeconds", lowSpeedTimeSeconds, 1);
    atLeast("unpackSpareMegabytes", unpackSpareMegabytes, 0);
    atLeast("unpackMaxRatio", unpackMaxRatio, 1);
    atLeast("partialDownloadDays", partialDownloadDays, 0);
    atLeast("lessonPackageMaxMegabytes", lessonPackageMaxMegabytes, 1);
    atLeast("coverCacheMegabytes", coverCacheMegabytes, 0);
}

Result<AppConfig> AppConfig::fromJsonText(std::string_view text, const AppConfig& base) {
    return parseJsonRecordOver(text, base);
}

Result<AppConfig> AppConfig::load(const std::string& path, const AppConfig& base) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    if (in)
        text << in.rdbuf();
    if (!in)
        return Error{"settings file " + path + " cannot be read"};
    auto config = fromJsonText(text.str(), base);
    if (!config)
        return Error{"settings file " + path + ": " + config.error()};
    return config;
}

}  // namespace wf
