/*
 * Holds the parts of HTTP requests that do not depend on how they are sent: building requests,
 * recording an answer in its handle, and encoding form fields. A client fills the handle through
 * its setters and closes it with finish(), after which the handle reports itself done.
 */
#include "platform/http_client.h"

#include <glib.h>

#include <algorithm>
#include <cctype>

namespace wf {

namespace {

bool sameHeaderName(std::string_view a, std::string_view b) {
    // Compared as unsigned char because std::tolower is undefined for negative values other than
    // EOF, which a plain char above 127 can become.
    return std::ranges::equal(
        a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

std::string_view httpOutcomeName(HttpOutcome outcome) {
    switch (outcome) {
        case HttpOutcome::Success:
            return "Success";
        case HttpOutcome::HttpError:
            return "HttpError";
        case HttpOutcome::NetworkError:
            return "NetworkError";
        case HttpOutcome::DiskError:
            return "DiskError";
    }
    return "Unknown";
}

bool fitsInHeaderLine(std::string_view text) {
    // The explicit length of 3 keeps the NUL in the search set; without it the literal would end
    // before the NUL.
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string replyTooLarge(std::uint64_t maxBodyBytes) {
    return "Reply larger than the " + std::to_string(maxBodyBytes) + " bytes allowed";
}

HttpRequest HttpRequest::get(std::string url) {
    HttpRequest r;
    r.url = std::move(url);
    return r;
}

HttpRequest HttpRequest::head(std::string url) {
    HttpRequest r;
    r.method = HttpMethod::Head;
    r.url = std::move(url);
    return r;
}

HttpRequest HttpRequest::post(std::string url, std::string rawBody) {
    HttpRequest r;
    r.method = HttpMethod::Post;
    r.url = std::move(url);
    r.body = std::move(rawBody);
    return r;
}

HttpRequest HttpRequest::postForm(std::string url, HttpPairs fields) {
    HttpRequest r;
    r.method = HttpMethod::Post;
    r.url = std::move(url);
    r.form = std::move(fields);
    return r;
}

std::optional<std::string> HttpRequestHandle::responseHeader(std::string_view name) const {
    // Walked from the back so that the last of several headers with the same name wins.
    for (auto it = m_responseHeaders.rbegin(); it != m_responseHeaders.rend(); ++it) {
        if (sameHeaderName(it->first, name)) {
            return it->second;
        }
    }
    return std::nullopt;
}

void HttpRequestHandle::addResponseHeader(std::string name, std::string value) {
    m_responseHeaders.emplace_back(std::move(name), std::move(value));
}

void HttpRequestHandle::finish(HttpOutcome outcome, long statusCode, std::string error) {
    m_outcome = outcome;
    m_statusCode = statusCode;
    m_error = std::move(error);
    // Set for failures too, so a progress of 1 does not mean success; the outcome tells that.
    m_progress = 1.0f;
    m_done = true;
}

std::string formUrlEncode(std::string_view text) {
    // GLib writes a blank as %20; the form encoding wants "+", and "+" itself arrives as %2B.
    char* escaped = g_uri_escape_bytes(reinterpret_cast<const guint8*>(text.data()), text.size(), nullptr);
    std::string out;
    for (const char* p = escaped; *p != '\0'; ++p) {
        // "a b+c" arrives as "a%20b%2Bc" and leaves as "a+b%2Bc". Near the end of the text the
        // comparisons stop at the terminating NUL, so nothing past it is read.
        if (p[0] == '%' && p[1] == '2' && p[2] == '0') {
            out += '+';
            p += 2;
        } else {
            out += *p;
        }
    }
    g_free(escaped);
    return out;
}

std::string formUrlEncode(const HttpPairs& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        // The separator goes before each pair but the first: {a, 1} and {b, x y} give "a=1&b=x+y".
        // Even an empty first pair leaves "=" in the text, so the test holds.
        if (!out.empty()) {
            out += '&';
        }
        out += formUrlEncode(name);
        out += '=';
        out += formUrlEncode(value);
    }
    return out;
}

}  // namespace wf
