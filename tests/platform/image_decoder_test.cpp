/*
 * Checks the stb-based decoder by encoding small pictures in memory and decoding them again, so no
 * image files are needed. encode() makes the PNG or JPEG bytes, and halves() paints a picture
 * whose pixels show which part of it was kept. The tests go from plain decode(), which yields
 * straight RGBA bytes, to decodePremultiplied() with a crop and a box, and end with bytes that
 * must fail with an error.
 */
#include "platform/stb_image_decoder.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdlib>

namespace wf {
namespace {

std::vector<std::uint8_t> encode(bool png, int width, int height, const std::vector<std::uint8_t>& rgba) {
    std::vector<std::uint8_t> out;
    // The writer may hand over its output in several pieces, so each piece is appended. The lambda
    // captures nothing because the library takes a plain function pointer; the vector travels
    // through the context argument instead.
    const auto append = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
        bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data),
                      static_cast<std::uint8_t*>(data) + size);
    };
    if (png) {
        stbi_write_png_to_func(append, &out, width, height, 4, rgba.data(), width * 4);
    } else {
        // JPEG has no alpha channel, so the fourth byte of each pixel is lost here.
        stbi_write_jpg_to_func(append, &out, width, height, 4, rgba.data(), 95);
    }
    return out;
}

TEST(StbImageDecoder, DecodesPngExactly) {
    // 3 x 2: each pixel different, with partial transparency.
    std::vector<std::uint8_t> rgba;
    // The last pixel, i = 5, is (200, 200, 205, 105): no channel leaves the byte range, and alpha
    // stays below 255, so a decode() that premultiplied would change the colours and fail the
    // exact comparison.
    for (int i = 0; i < 6; ++i) {
        rgba.insert(rgba.end(),
                    {static_cast<std::uint8_t>(40 * i), 200, static_cast<std::uint8_t>(255 - 10 * i),
                     static_cast<std::uint8_t>(100 + i)});
    }
    StbImageDecoder decoder;
    Result<std::shared_ptr<Texture>> result = decoder.decode(encode(true, 3, 2, rgba));
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ((*result)->width, 3);
    EXPECT_EQ((*result)->height, 2);
    EXPECT_EQ((*result)->rgba, rgba);
}

TEST(StbImageDecoder, DecodesJpegToOpaqueRgba) {
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < 16 * 8; ++i) {
        rgba.insert(rgba.end(), {200, 30, 60, 255});
    }
    StbImageDecoder decoder;
    Result<std::shared_ptr<Texture>> result = decoder.decode(encode(false, 16, 8, rgba));
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ((*result)->width, 16);
    EXPECT_EQ((*result)->height, 8);
    ASSERT_EQ((*result)->rgba.size(), 16u * 8u * 4u);
    // Column 5 of row 3 starts at byte (3 * 16 + 5) * 4 = 212. JPEG is lossy, so the colours get a
    // tolerance of 6, while alpha must be exactly 255.
    const std::uint8_t* pixel = &(*result)->rgba[(3 * 16 + 5) * 4];
    EXPECT_NEAR(pixel[0], 200, 6);
    EXPECT_NEAR(pixel[1], 30, 6);
    EXPECT_NEAR(pixel[2], 60, 6);
    EXPECT_EQ(pixel[3], 255);
}

// A picture whose left half is opaque red and right half half-transparent blue, with one green
// pixel at (x, y): a crop shows whether it kept the top-left part, a scale whether the colours and
// the transparency came through the filter.
std::vector<std::uint8_t> halves(int width, int height, int x, int y) {
    std::vector<std::uint8_t> rgba;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            // Tested first so that the green pixel wins over whichever half it falls in.
            if (column == x && row == y)
                rgba.insert(rgba.end(), {0, 255, 0, 255});
            else if (column < width / 2)
                rgba.insert(rgba.end(), {255, 0, 0, 255});
            else
                rgba.insert(rgba.end(), {0, 0, 255, 128});
        }
    }
    return rgba;
}

TEST(StbImageDecoder, KeepsTheTopLeftPartAndScalesItDownToFitNeverUp) {
    const std::vector<std::uint8_t> png = encode(true, 80, 40, halves(80, 40, 29, 9));
    // Packed with alpha in the top byte, then red, green and blue. Blue is multiplied by its
    // alpha, 255 * 128 / 255 = 128, hence 0x80 in both the top and the bottom byte.
    const std::uint32_t red = 0xFFFF0000u, blue = 0x80000080u, green = 0xFF00FF00u;
    const struct {
        const char* name;
        // The first pair is the crop, the second the box; zeros switch either off. The smaller
        // ratio sets the scale: a 20 x 100 box gives min(20 / 80, 100 / 40) = 0.25, so 20 x 10.
        // The crop comes first, so 60 x 40 in a 30 x 30 box is halved to 30 x 20.
        PictureFit fit;
        int width, height;
        bool scaled;
    } cases[] = {
        {"no fit: the whole picture", {}, 80, 40, false},
        {"a crop larger than the picture", {100, 100, 0, 0}, 80, 40, false},
        {"a box larger than the picture", {0, 0, 200, 100}, 80, 40, false},
        {"cropped", {30, 10, 0, 0}, 30, 10, false},
        {"scaled to the box's width, aspect kept", {0, 0, 20, 100}, 20, 10, true},
        {"scaled to the box's height, aspect kept", {0, 0, 100, 10}, 20, 10, true},
        {"cropped, then scaled", {60, 40, 30, 30}, 30, 20, true},
    };
    StbImageDecoder decoder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Result<std::shared_ptr<Texture>> decoded = decoder.decodePremultiplied(png, c.fit);
        ASSERT_TRUE(decoded) << decoded.error();
        const Texture& t = **decoded;
        ASSERT_EQ(t.width, c.width);
        ASSERT_EQ(t.height, c.height);
        ASSERT_EQ(t.premultiplied.size(), t.pixelCount());
        EXPECT_EQ(t.premultiplied.front(), red);
        if (!c.scaled) {
            // Pixels as they were, the last kept one included.
            EXPECT_EQ(t.premultiplied[9 * static_cast<size_t>(t.width) + 29], green);
            // The 30 x 10 crop ends exactly at the green pixel (29, 9), index 299; the uncropped
            // picture ends in the blue half.
            EXPECT_EQ(t.premultiplied.back(), t.width == 80 ? blue : green);
        } else if (c.fit.cropWidth == 0) {
            // Colour and transparency survive the filter away from the edge between the halves.
            const std::uint32_t last = t.premultiplied.back();
            EXPECT_NEAR(static_cast<int>(last >> 24), 128, 2);
            EXPECT_NEAR(static_cast<int>(last & 0xFF), 128, 2);
            EXPECT_EQ((last >> 8) & 0xFFFF, 0u);
        }
    }
}

TEST(StbImageDecoder, BytesThatDoNotDecodeGiveAClearError) {
    // 4 x 4 pixels of 4 bytes make the 64. Cut in half, the PNG still starts with its signature
    // but lacks the rest of its data.
    std::vector<std::uint8_t> png = encode(true, 4, 4, std::vector<std::uint8_t>(64, 9));
    png.resize(png.size() / 2);
    const std::string gif = "GIF89a\x01\x00\x01\x00";
    const std::vector<std::vector<std::uint8_t>> cases = {
        {}, {'h', 'e', 'l', 'l', 'o'}, png, std::vector<std::uint8_t>(gif.begin(), gif.end())};
    StbImageDecoder decoder;
    for (const auto& bytes : cases) {
        Result<std::shared_ptr<Texture>> result = decoder.decode(bytes);
        EXPECT_FALSE(result) << bytes.size();
        EXPECT_NE(result.error().find("Cannot decode image"), std::string::npos) << result.error();
    }
}

}  // namespace
}  // namespace wf
