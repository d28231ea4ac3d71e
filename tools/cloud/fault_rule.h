#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.h"

namespace wf {

// One injected fault: requests whose decoded path matches `pattern` (a shell-style glob in which
// "*" also crosses "/") get this treatment instead of, or on top of, their normal answer.
struct FaultRule {
    std::string pattern;
    // Empty matches every method; HEAD is separate from GET so a size query can fail alone.
    std::string method;
    // Non-zero: answer with this status and `body` instead of the route's answer.
    int status = 0;
    std::string body;
    int delayMs = 0;
    // Close the connection after this many body bytes, although the length announced is the full one.
    std::optional<std::size_t> cutAfter;
    // Non-zero: send the body at about this many bytes per second.
    std::size_t bytesPerSecond = 0;
    // Close the connection without answering at all.
    bool drop = false;
    // Zero: every matching request; otherwise only the first `times` of them.
    int times = 0;

    bool matches(std::string_view requestMethod, std::string_view path) const;
    // Shapes the body (cut-off or throttled) rather than replacing the answer.
    bool shapesBody() const { return cutAfter.has_value() || bytesPerSecond > 0; }
};

// Parses "PATTERN;key=value;...", keys: method, status, body, delay (ms), cut, rate, drop, times.
// "body=" takes the rest of the text, so a body may itself hold ";".
Result<FaultRule> parseFaultRule(std::string_view text);
// The same fields as a JSON object: path, method, status, body, delayMs, cutAfter, bytesPerSecond,
// drop, times.
Result<FaultRule> faultRuleFromJson(const Json& json);

// The faults in force, shared by the server's worker threads; the first matching rule wins.
class FaultTable {
  public:
    void set(std::vector<FaultRule> rules);
    // The rule for this request, counting it against the rule's `times`.
    std::optional<FaultRule> take(std::string_view method, std::string_view path);

  private:
    struct Entry {
        FaultRule rule;
        int used = 0;
    };
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

}  // namespace wf
