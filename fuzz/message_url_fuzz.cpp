// A page-to-app message URL, as any page may build it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/web/message_url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)wf::parseWebViewMessageUrl(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
