/*
 * Turns fault descriptions, in text or JSON form, into rules and hands them out to matching
 * requests. Both parsers fill a default rule and pass it through one shared check, so the two
 * forms obey the same limits. The table keeps a use count beside each rule, and one lock covers
 * both replacing the rules and picking one.
 */
#include "cloud/fault_rule.h"

#include <fnmatch.h>

#include <charconv>

namespace wf {
namespace {

template <typename T>
bool parseNumber(std::string_view text, T& out) {
    if (text.empty())
        return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be consumed: "12ms" converts 12 but stops at "m", so it is refused.
    return ec == std::errc() && end == text.data() + text.size();
}

Result<FaultRule> checked(FaultRule rule) {
    if (rule.pattern.empty())
        return Error{"a fault needs a path pattern"};
    if (rule.status != 0 && (rule.status < 100 || rule.status > 599))
        return Error{"a fault status must lie between 100 and 599"};
    if (rule.delayMs < 0 || rule.times < 0)
        return Error{"a fault delay and count cannot be negative"};
    // A body or a count alone changes nothing: "/a;body=x" leaves the status at 0 and is refused
    // here.
    if (!rule.drop && rule.status == 0 && rule.delayMs == 0 && !rule.shapesBody())
        return Error{"fault '" + rule.pattern + "' does nothing"};
    return rule;
}

}  // namespace

bool FaultRule::matches(std::string_view requestMethod, std::string_view path) const {
    if (!method.empty() && method != requestMethod)
        return false;
    return fnmatch(pattern.c_str(), std::string(path).c_str(), 0) == 0;
}

// The first ";" ends the pattern; each pass then drops what was handled and reads one item.
// "/a;status=503;body=x;y" gives pattern "/a", status 503 and body "x;y".
Result<FaultRule> parseFaultRule(std::string_view text) {
    FaultRule rule;
    size_t cut = text.find(';');
    rule.pattern = std::string(text.substr(0, cut));
    while (cut != std::string_view::npos) {
        text.remove_prefix(cut + 1);
        if (text.starts_with("body=")) {
            rule.body = std::string(text.substr(5));
            break;
        }
        cut = text.find(';');
        std::string_view item = text.substr(0, cut);
        size_t eq = item.find('=');
        std::string_view key = item.substr(0, eq);
        std::string_view value = eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1);
        bool ok = true;
        if (key == "method") {
            rule.method = std::string(value);
        } else if (key == "status") {
            ok = parseNumber(value, rule.status);
        } else if (key == "delay") {
            ok = parseNumber(value, rule.delayMs);
        } else if (key == "cut") {
            size_t n = 0;
            ok = parseNumber(value, n);
            rule.cutAfter = n;
        } else if (key == "rate") {
            ok = parseNumber(value, rule.bytesPerSecond) && rule.bytesPerSecond > 0;
        } else if (key == "drop" && eq == std::string_view::npos) {
            rule.drop = true;
        } else if (key == "times") {
            ok = parseNumber(value, rule.times);
        } else {
            return Error{"unknown fault setting '" + std::string(key) + "'"};
        }
        if (!ok)
            return Error{"fault setting '" + std::string(key) + "' needs a whole number"};
    }
    return checked(std::move(rule));
}

Result<FaultRule> faultRuleFromJson(const Json& json) {
    if (!json.is_object())
        return Error{"each fault must be a JSON object"};
    FaultRule rule;
    try {
        // A missing member takes its default; one that cannot be converted throws, which the catch
        // below turns into an error. Unknown members are ignored, unlike in the text form.
        rule.pattern = json.value("path", std::string());
        rule.method = json.value("method", std::string());
        rule.status = json.value("status", 0);
        rule.body = json.value("body", std::string());
        rule.delayMs = json.value("delayMs", 0);
        // Set only when present, so a cut after 0 bytes stays distinct from no cut.
        if (json.contains("cutAfter"))
            rule.cutAfter = json.at("cutAfter").get<size_t>();
        rule.bytesPerSecond = json.value("bytesPerSecond", size_t{0});
        rule.drop = json.value("drop", false);
        rule.times = json.value("times", 0);
    } catch (const Json::exception&) {
        return Error{"a fault member has the wrong type"};
    }
    return checked(std::move(rule));
}

void FaultTable::set(std::vector<FaultRule> rules) {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    for (auto& rule : rules)
        m_entries.push_back({std::move(rule), 0});
}

std::optional<FaultRule> FaultTable::take(std::string_view method, std::string_view path) {
    std::lock_guard lock(m_mutex);
    for (auto& entry : m_entries) {
        // A spent rule is passed over so that a later one can match: with times 2, the third
        // request goes on to the next entry.
        if (entry.rule.times > 0 && entry.used >= entry.rule.times)
            continue;
        if (!entry.rule.matches(method, path))
            continue;
        ++entry.used;
        // Returned as a copy, so the caller can use it after the lock is released, even if set()
        // replaces the entries.
        return entry.rule;
    }
    return std::nullopt;
}

}  // namespace wf
