/*
 * Binds the reply's three JSON members, each of them optional, and parses a reply's text into the
 * record.
 */
#include "catalogue/get_bucket_url_return.h"

namespace wf {

void GetBucketURLReturn::fields(JsonFields& f) {
    f.optional("status", status);
    f.optional("statusCode", statusCode);
    f.optional("location", location);
}

Result<GetBucketURLReturn> GetBucketURLReturn::fromJsonText(std::string_view text) {
    return parseJsonRecord<GetBucketURLReturn>(text);
}

}  // namespace wf
