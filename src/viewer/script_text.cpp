#include "viewer/script_text.h"

#include "platform/json.h"

namespace wf {

namespace {

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

std::string jsStringLiteral(std::string_view text) {
    std::string literal = dumpJson(Json(std::string(text)));
    replaceAll(literal, "</", "<\\/");
    replaceAll(literal, "\u2028", "\\u2028");
    replaceAll(literal, "\u2029", "\\u2029");
    return literal;
}

std::string htmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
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
