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
    }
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
