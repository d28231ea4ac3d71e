#include "viewer/masked_email.h"

namespace wf {

std::string maskedEmail(std::string_view address) {
    if (address.empty())
        return {};
    const std::size_t at = address.rfind('@');
    const std::string_view local = address.substr(0, at == std::string_view::npos ? address.size() : at);
    // The first letter whole, even when it takes several bytes of UTF-8.
    std::size_t first = local.empty() ? 0 : 1;
    while (first < local.size() && (static_cast<unsigned char>(local[first]) & 0xC0) == 0x80)
        ++first;
    std::string masked(local.substr(0, first));
    masked += "***";
    if (at != std::string_view::npos)
        masked += address.substr(at);
    return masked;
}

}  // namespace wf
