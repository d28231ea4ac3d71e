#pragma once

#include "platform/image_decoder.h"

namespace wf {

// PNG and JPEG through stb_image.
class StbImageDecoder final : public ImageDecoder {
  public:
    ImageDecodeResult decode(std::span<const std::uint8_t> bytes) const override;
    ImageDecodeResult decodePremultiplied(std::span<const std::uint8_t> bytes) const override;

  private:
    ImageDecodeResult decodeAs(std::span<const std::uint8_t> bytes, bool premultiplied) const;
};

}  // namespace wf
