/*
 * Cuts a message URL into path and query first and decodes each part afterwards, so an escaped
 * separator stays inside its value. Only a different scheme gives an empty result; text that
 * cannot be decoded still yields a message.
 */
#include "shell/gtk/message_url.h"

#include <glib.h>

namespace wf {

std::optional<WebViewMessage> parseMessageUrl(std::string_view url) {
    const std::string prefix = std::string(kMessageScheme) + ":";
    // The length test keeps the comparison inside the view. Case is ignored, so "WRENFOLD:"
    // matches too.
    if (url.size() < prefix.size() || g_ascii_strncasecmp(url.data(), prefix.data(), prefix.size()) != 0) {
        return std::nullopt;
    }
    std::string_view rest = url.substr(prefix.size());
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);

    WebViewMessage message;
    const size_t query = rest.find('?');
    // Without a '?', query is npos and the path is all of rest. For "a/b/?x=1#top" the path
    // becomes "a/b" and the arguments "x=1".
    std::string_view path = rest.substr(0, query);
    if (const size_t fragment = path.find('#'); fragment != std::string_view::npos) path = path.substr(0, fragment);
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    // Null for a malformed escape; the path is then kept as written.
    char* decodedPath = g_uri_unescape_segment(path.data(), path.data() + path.size(), nullptr);
    message.Path = decodedPath ? decodedPath : std::string(path);
    g_free(decodedPath);

    if (query != std::string_view::npos) {
        std::string_view args = rest.substr(query + 1);
        if (const size_t fragment = args.find('#'); fragment != std::string_view::npos) args = args.substr(0, fragment);
        // In form encoding "n=a+b%26c" gives n the value "a b&c". Null for malformed input leaves
        // Args empty.
        GHashTable* params = g_uri_parse_params(args.data(), static_cast<gssize>(args.size()), "&",
                                                G_URI_PARAMS_WWW_FORM, nullptr);
        if (params) {
            GHashTableIter it;
            gpointer key = nullptr;
            gpointer value = nullptr;
            g_hash_table_iter_init(&it, params);
            while (g_hash_table_iter_next(&it, &key, &value)) {
                message.Args[static_cast<const char*>(key)] = static_cast<const char*>(value);
            }
            g_hash_table_unref(params);
        }
    }
    return message;
}

}  // namespace wf
