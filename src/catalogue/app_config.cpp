#include "catalogue/app_config.h"

#include <fstream>
#include <set>
#include <sstream>

#include "engine/log.h"

namespace wf {

void AppConfig::readJson(JsonReader& r) {
    std::set<std::string, std::less<>> known;
    visitSettings(*this, [&](std::string_view name, auto& value) {
        known.emplace(name);
        r.withDefault(name, value);
    });
    // Unknown names are kept out of the error path (older builds must accept newer files), but a
    // misspelt setting would otherwise be ignored without a trace.
    for (const auto& [name, value] : r.object().items()) {
        if (!known.count(name))
            Log::warning("AppConfig: unknown setting \"" + name + "\" ignored");
    }
}

void AppConfig::writeJson(JsonWriter& w) const {
    visitSettings(*this, [&](std::string_view name, const auto& value) { w.member(name, value); });
}

JsonResult<AppConfig> AppConfig::fromJsonText(std::string_view text) {
    return parseJsonRecord<AppConfig>(text);
}

JsonResult<AppConfig> AppConfig::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    if (in)
        text << in.rdbuf();
    if (!in)
        return JsonResult<AppConfig>::failure("settings file " + path + " cannot be read");
    auto config = fromJsonText(text.str());
    if (!config)
        return JsonResult<AppConfig>::failure("settings file " + path + ": " + config.error());
    return config;
}

}  // namespace wf
