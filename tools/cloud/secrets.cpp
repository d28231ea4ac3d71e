/*
 * Compares credentials and makes random identifiers from OpenSSL's generator, the GUID form being
 * cut out of the plain hex form.
 */
#include "cloud/secrets.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace wf {

bool secretEquals(std::string_view presented, std::string_view configured) {
    // CRYPTO_memcmp reads the same count from both sides, so the sizes must agree first.
    if (configured.empty() || presented.size() != configured.size())
        return false;
    return CRYPTO_memcmp(presented.data(), configured.data(), configured.size()) == 0;
}

std::string randomHex(std::size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1) {
        throw std::runtime_error("no random bytes available");
    }
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes * 2);
    for (unsigned char b : raw) {
        out += DIGITS[b >> 4];
        out += DIGITS[b & 0xf];
    }
    return out;
}

std::string randomGuid() {
    // 16 bytes give 32 digits; cutting at 8, 12, 16 and 20 leaves 12 for the last group.
    std::string hex = randomHex(16);
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) +
           "-" + hex.substr(20);
}

}  // namespace wf
