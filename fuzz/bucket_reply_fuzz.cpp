// The bucket-URL service's reply, and the bucket URL made from its location.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "catalogue/get_bucket_url_return.h"
#include "catalogue/storage_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto reply = wf::GetBucketURLReturn::fromJsonText(text);
    if (reply && reply->location)
        (void)wf::manifestURL(wf::bucketURLFromLocation(*reply->location));
    return 0;
}
