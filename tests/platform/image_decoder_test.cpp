#include "platform/stb_image_decoder.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdlib>

namespace wf {
namespace {

std::vector<std::uint8_t> encode(bool png, int width, int height, const std::vector<std::uint8_t>& rgba) {
    std::vector<std::uint8_t> out;
    const auto append = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
        bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data),
                      static_cast<std::uint8_t*>(data) + size);
    };
    if (png) {
        stbi_write_png_to_func(append, &out, width, height, 4, rgba.data(), width * 4);
    } else {
        stbi_write_jpg_to_func(append, &out, width, height, 4, rgba.data(), 95);
    }
    return out;
}

TEST(StbImageDecoder, DecodesPngExactly) {
    // 3 x 2: each pixel different, with partial transparency.
    std::vector<std::uint8_t> rgba;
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
    const std::uint8_t* pixel = &(*result)->rgba[(3 * 16 + 5) * 4];
    EXPECT_NEAR(pixel[0], 200, 6);
    EXPECT_NEAR(pixel[1], 30, 6);
    EXPECT_NEAR(pixel[2], 60, 6);
    EXPECT_EQ(pixel[3], 255);
}

TEST(StbImageDecoder, BytesThatDoNotDecodeGiveAClearError) {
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
