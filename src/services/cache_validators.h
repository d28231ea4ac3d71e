#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/result.h"
#include "platform/http_client.h"
#include "platform/json.h"

namespace wf {

// The validators a reply carried ("ETag", "Last-Modified"), kept in a small file beside the copy
// made from it, so the next fetch can ask the server whether that copy is still current and a 304
// saves sending it again.
struct CacheValidators {
    std::optional<std::string> etag;
    std::optional<std::string> lastModified;

    void fields(JsonFields& f);

    bool empty() const { return !etag && !lastModified; }
    static CacheValidators of(const HttpRequestHandle& reply);
    // "If-None-Match" and "If-Modified-Since" for each validator held; none when empty.
    HttpPairs conditionalHeaders() const;

    // A missing or unreadable file holds no validators: the fetch is then unconditional, as on a
    // first start.
    static CacheValidators load(const std::string& path);
    // Replaces the file atomically; without validators the file goes.
    Result<> store(const std::string& path) const;
};

}  // namespace wf
