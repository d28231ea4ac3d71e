#include "platform/base64.h"

#include <openssl/evp.h>

#include <algorithm>

namespace wf {

std::string base64Encode(std::string_view bytes) {
    // EVP_EncodeBlock takes an int length, so long inputs go in chunks of a multiple of 3 bytes,
    // which encode to the same text as one block would. Each call also writes a closing NUL,
    // hence the one spare byte.
    constexpr std::size_t CHUNK = 3u << 20;
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    std::size_t length = 0;
    for (std::size_t at = 0; at < bytes.size(); at += CHUNK) {
        const std::size_t n = std::min(CHUNK, bytes.size() - at);
        const int written =
            EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + length),
                            reinterpret_cast<const unsigned char*>(bytes.data() + at), static_cast<int>(n));
        length += static_cast<std::size_t>(std::max(written, 0));
    }
    out.resize(length);
    return out;
}

}  // namespace wf
