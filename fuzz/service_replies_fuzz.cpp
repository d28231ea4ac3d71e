// The services' small replies and the records the app keeps of them, as a server or a changed
// file may give them: the app-info reply, the token and e-mail replies, the validators and the
// partial-download record (both sent back as request headers), and a settings file. Whatever
// reads must write back as text that reads again, and no validator may break a header line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "catalogue/app_config.h"
#include "home/app_check_records.h"
#include "services/cache_validators.h"
#include "services/partial_download.h"
#include "viewer/resource_replies.h"

namespace {

template <typename T>
void readsBack(const wf::Result<T>& record) {
    if (record && !wf::parseJsonRecord<T>(wf::toJsonText(*record)))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    readsBack(wf::AppCheckReturn::fromJsonText(text));
    readsBack(wf::GetTokenResponse::fromJsonText(text));
    readsBack(wf::SendResourceResponse::fromJsonText(text));
    readsBack(wf::AppConfig::fromJsonText(text));

    const auto validators = wf::parseJsonRecord<wf::CacheValidators>(text);
    readsBack(validators);
    if (validators) {
        for (const auto& [name, value] : validators->conditionalHeaders())
            if (!wf::fitsInHeaderLine(value))
                std::abort();
    }
    const auto partial = wf::parseJsonRecord<wf::PartialDownload>(text);
    readsBack(partial);
    if (partial && !(wf::fitsInHeaderLine(partial->etag.value_or("")) &&
                     wf::fitsInHeaderLine(partial->lastModified.value_or(""))))
        std::abort();
    return 0;
}
