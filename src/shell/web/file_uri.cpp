/*
 * Moves between local paths and the URLs a web view loads. pageUrlForPath builds the unescaped
 * form, loadableUrl escapes it, and localFileOf reads an escaped one back to a path.
 */
#include "shell/web/file_uri.h"

#include <glib.h>

#include <memory>

namespace wf {

namespace {

constexpr std::string_view FILE_SCHEME = "file://";

using GString = std::unique_ptr<char, decltype(&g_free)>;

}  // namespace

std::string loadableUrl(const std::string& url, bool skipEncoding) {
    if (skipEncoding)
        return url;
    if (url.compare(0, FILE_SCHEME.size(), FILE_SCHEME) == 0) {
        const std::string path = url.substr(FILE_SCHEME.size());
        // GLib returns null for a path that is not absolute; such text falls through to the
        // general escaping below.
        GString uri(g_filename_to_uri(path.c_str(), nullptr, nullptr), g_free);
        if (uri)
            return uri.get();
    }
    // "%" is among the characters kept, so existing escapes are not escaped again: "a%20b c"
    // becomes "a%20b%20c".
    GString escaped(g_uri_escape_string(url.c_str(), ":/?#[]@!$&'()*+,;=%-._~", TRUE), g_free);
    return escaped.get();
}

std::filesystem::path localFileOf(const std::string& escapedUrl) {
    GString file(g_filename_from_uri(escapedUrl.c_str(), nullptr, nullptr), g_free);
    return file ? std::filesystem::path(file.get()) : std::filesystem::path();
}

std::string pageUrlForPath(const std::filesystem::path& path) {
    return std::string(FILE_SCHEME) + std::filesystem::absolute(path).lexically_normal().string();
}

}  // namespace wf
