/*
 * Carries a reply's ETag and Last-Modified over to the next fetch: of() picks them from the reply,
 * store() writes them as JSON, and a later load() supplies conditionalHeaders(). What load() reads
 * back has to pass the check in fields().
 */
#include "services/cache_validators.h"

#include <filesystem>

#include "services/text_files.h"

namespace wf {

void CacheValidators::fields(JsonFields& f) {
    f.optional("ETag", etag);
    f.optional("Last-Modified", lastModified);
    // The values go back out as request headers: a file changed on the device must not add lines
    // of its own to them.
    if (JsonReader* r = f.reading();
        r && !((!etag || fitsInHeaderLine(*etag)) && (!lastModified || fitsInHeaderLine(*lastModified))))
        r->fail("a validator holds a line break");
}

CacheValidators CacheValidators::of(const HttpRequestHandle& reply) {
    return {reply.responseHeader("ETag"), reply.responseHeader("Last-Modified")};
}

HttpPairs CacheValidators::conditionalHeaders() const {
    HttpPairs headers;
    if (etag)
        headers.emplace_back("If-None-Match", *etag);
    if (lastModified)
        headers.emplace_back("If-Modified-Since", *lastModified);
    return headers;
}

CacheValidators CacheValidators::load(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return {};
    Result<std::string> text = readTextFile(path);
    if (!text)
        return {};
    // Text that does not parse, or that fields() rejects, becomes an empty record, so a damaged
    // file only makes the next fetch unconditional.
    return parseJsonRecord<CacheValidators>(*text).valueOr(CacheValidators{});
}

Result<> CacheValidators::store(const std::string& path) const {
    // An older file left here would pair a previous reply's validators with the new copy.
    if (empty()) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
        return {};
    }
    return writeToTextFile(toJsonText(*this), path);
}

}  // namespace wf
