/*
 * Encodes text for use inside JavaScript and HTML. fillScript passes each value through
 * jsStringLiteral, which patches the JSON encoder's output, while htmlEscape works alone on text
 * meant for markup.
 */
#include "viewer/script_text.h"

#include <stdexcept>

#include "platform/json.h"

namespace wf {

namespace {

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so a replacement is never searched again; `from`
    // must not be empty.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

std::string jsStringLiteral(std::string_view text) {
    std::string literal = dumpJson(Json(std::string(text)));
    // These run after encoding, since the encoder would double backslashes added earlier.
    replaceAll(literal, "</", "<\\/");
    replaceAll(literal, "\u2028", "\\u2028");
    replaceAll(literal, "\u2029", "\\u2029");
    return literal;
}

std::string fillScript(std::string_view script, std::initializer_list<ScriptValue> values) {
    std::string out;
    out.reserve(script.size());
    size_t from = 0;
    for (size_t open = script.find("{{"); open != std::string_view::npos; open = script.find("{{", from)) {
        const size_t close = script.find("}}", open + 2);
        if (close == std::string_view::npos)
            throw std::invalid_argument("script placeholder without its closing braces");
        const std::string_view name = script.substr(open + 2, close - open - 2);
        const ScriptValue* value = nullptr;
        for (const ScriptValue& v : values) {
            // There is no break, so the last of several values with one name wins.
            if (v.name == name)
                value = &v;
        }
        if (value == nullptr)
            throw std::invalid_argument("no value for the script placeholder " + std::string(name));
        out.append(script.substr(from, open - from));
        out += jsStringLiteral(value->text);
        // Scanning continues in the template, not in the inserted literal, so a value holding
        // "{{x}}" stays plain text. With a = hi, "f({{a}})" gives f("hi").
        from = close + 2;
    }
    out.append(script.substr(from));
    return out;
}

std::string htmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // One pass over the input keeps the '&' of a new entity from being escaped again: "<&"
        // gives "&lt;&amp;". Bytes of multibyte UTF-8 characters pass through unchanged.
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace wf
