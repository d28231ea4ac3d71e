/*
 * Turns PNG or JPEG bytes into a texture, either as plain RGBA bytes or as premultiplied 32-bit
 * pixels cut and scaled down to a fit. Both public calls end in decodeAs, which checks the bytes,
 * lets stb_image expand them, asks keptPart what to keep and at which size, and copies or resizes
 * only when that differs from the whole picture. Failures the code detects come back as an Error,
 * and no state is kept between calls.
 */
#include "platform/stb_image_decoder.h"

#include <stb_image.h>
#include <stb_image_resize.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace wf {

Result<std::shared_ptr<Texture>> StbImageDecoder::decode(std::span<const std::uint8_t> bytes) const {
    return decodeAs(bytes, false, {});
}

Result<std::shared_ptr<Texture>> StbImageDecoder::decodePremultiplied(std::span<const std::uint8_t> bytes,
                                                                      const PictureFit& fit) const {
    return decodeAs(bytes, true, fit);
}

namespace {

// The top-left part of a picture that a fit keeps, and the size it is scaled to.
struct KeptPart {
    int cropWidth, cropHeight;
    int width, height;
};

// Crops first, then shrinks both axes by the smaller factor, so the proportions hold. A limit of
// zero or less means no limit, and the scale starts at 1, so nothing is enlarged. A 400x300
// picture with cropWidth 200 and fitHeight 150 keeps 200x300, scales by 0.5 and ends as 100x150.
KeptPart keptPart(int width, int height, const PictureFit& fit) {
    KeptPart kept{fit.cropWidth > 0 ? std::min(width, fit.cropWidth) : width,
                  fit.cropHeight > 0 ? std::min(height, fit.cropHeight) : height, 0, 0};
    double scale = 1;
    if (fit.fitWidth > 0)
        scale = std::min(scale, static_cast<double>(fit.fitWidth) / kept.cropWidth);
    if (fit.fitHeight > 0)
        scale = std::min(scale, static_cast<double>(fit.fitHeight) / kept.cropHeight);
    // At least one pixel each way: 1000x2 fitted to a width of 100 would be 0.2 high and round to
    // 0.
    kept.width = std::max(1, static_cast<int>(std::lround(kept.cropWidth * scale)));
    kept.height = std::max(1, static_cast<int>(std::lround(kept.cropHeight * scale)));
    return kept;
}

}  // namespace

Result<std::shared_ptr<Texture>> StbImageDecoder::decodeAs(std::span<const std::uint8_t> bytes,
                                                           bool premultiplied, const PictureFit& fit) const {
    if (bytes.empty())
        return Error{"Cannot decode image: no data"};
    // stb_image takes the length as an int, so a larger size would not survive the cast below.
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
    // Asking for RGBA makes each pixel four bytes whatever the file holds; channels only receives
    // the file's own count.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                                            &channels, STBI_rgb_alpha);
    if (pixels == nullptr)
        return Error{std::string("Cannot decode image: ") + stbi_failure_reason()};
    // The part drawn, at the size it is drawn: a cover scaled to its cell is a tenth of the file's
    // pixels. Cut out or scaled into a buffer of its own; the whole picture is used as it came.
    const KeptPart kept = keptPart(width, height, fit);
    std::vector<stbi_uc> part;
    // Comparing the final size is enough: crop and scale can only shrink, so an equal size means
    // nothing was cut.
    if (kept.width != width || kept.height != height) {
        part.resize(static_cast<std::size_t>(kept.width) * static_cast<std::size_t>(kept.height) * 4);
        // Crop without scaling goes row by row, because source rows lie width * 4 bytes apart and
        // kept ones kept.width * 4.
        if (kept.width == kept.cropWidth && kept.height == kept.cropHeight) {
            for (int y = 0; y < kept.height; ++y)
                std::memcpy(part.data() + static_cast<std::size_t>(y) * kept.width * 4,
                            pixels + static_cast<std::size_t>(y) * width * 4,
                            static_cast<std::size_t>(kept.width) * 4);
        } else if (!stbir_resize_uint8_srgb(pixels, kept.cropWidth, kept.cropHeight, width * 4, part.data(),
                                            kept.width, kept.height, kept.width * 4, 4, 3, 0)) {
            // The buffer is stb_image's, so each return after a successful load has to free it
            // first.
            stbi_image_free(pixels);
            return Error{"Cannot decode image: it could not be scaled"};
        }
    }
    const stbi_uc* keptPixels = part.empty() ? pixels : part.data();
    auto texture = std::make_shared<Texture>();
    texture->width = kept.width;
    texture->height = kept.height;
    const std::size_t count = texture->pixelCount();
    if (premultiplied) {
        texture->premultiplied.resize(count);
        const stbi_uc* src = keptPixels;
        for (std::size_t i = 0; i < count; ++i, src += 4) {
            const std::uint32_t a = src[3];
            // Rounded x * a / 255 without a division.
            auto times = [a](std::uint32_t x) {
                // For x = 200 and a = 128, t is 25728, t >> 8 is 100, and 25828 >> 8 gives 100,
                // the rounded value of 100.4.
                const std::uint32_t t = x * a + 128;
                return (t + (t >> 8)) >> 8;
            };
            texture->premultiplied[i] =
                (a << 24) | (times(src[0]) << 16) | (times(src[1]) << 8) | times(src[2]);
        }
    } else {
        texture->rgba.assign(keptPixels, keptPixels + count * 4);
    }
    stbi_image_free(pixels);
    return texture;
}

}  // namespace wf
