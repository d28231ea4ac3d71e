#include "catalogue/get_bucket_url_return.h"

namespace wf {

void GetBucketURLReturn::readJson(JsonReader& r) {
    r.optional("status", status);
    r.optional("statusCode", statusCode);
    r.optional("location", location);
}

void GetBucketURLReturn::writeJson(JsonWriter& w) const {
    w.member("status", status);
    w.member("statusCode", statusCode);
    w.member("location", location);
}

JsonResult<GetBucketURLReturn> GetBucketURLReturn::fromJsonText(std::string_view text) {
    return parseJsonRecord<GetBucketURLReturn>(text);
}

}  // namespace wf
