#include "platform/stb_image_decoder.h"

#include <stb_image.h>

#include <climits>
#include <cstring>

namespace wf {

Result<std::shared_ptr<Texture>> StbImageDecoder::decode(std::span<const std::uint8_t> bytes) const {
    return decodeAs(bytes, false);
}

Result<std::shared_ptr<Texture>> StbImageDecoder::decodePremultiplied(
    std::span<const std::uint8_t> bytes) const {
    return decodeAs(bytes, true);
}

Result<std::shared_ptr<Texture>> StbImageDecoder::decodeAs(std::span<const std::uint8_t> bytes,
                                                           bool premultiplied) const {
    if (bytes.empty())
        return Error{"Cannot decode image: no data"};
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        return Error{"Cannot decode image: too large"};
    // Only the two formats the content uses; anything else is reported rather than guessed at.
    const bool png = bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0;
    const bool jpeg = bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
    if (!png && !jpeg)
        return Error{"Cannot decode image: not a PNG or JPEG picture"};
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                                            &channels, STBI_rgb_alpha);
    if (pixels == nullptr)
        return Error{std::string("Cannot decode image: ") + stbi_failure_reason()};
    auto texture = std::make_shared<Texture>();
    texture->width = width;
    texture->height = height;
    const std::size_t count = texture->pixelCount();
    if (premultiplied) {
        texture->premultiplied.resize(count);
        const stbi_uc* src = pixels;
        for (std::size_t i = 0; i < count; ++i, src += 4) {
            const std::uint32_t a = src[3];
            // Rounded x * a / 255 without a division.
            auto times = [a](std::uint32_t x) {
                const std::uint32_t t = x * a + 128;
                return (t + (t >> 8)) >> 8;
            };
            texture->premultiplied[i] =
                (a << 24) | (times(src[0]) << 16) | (times(src[1]) << 8) | times(src[2]);
        }
    } else {
        texture->rgba.assign(pixels, pixels + count * 4);
    }
    stbi_image_free(pixels);
    return texture;
}

}  // namespace wf
