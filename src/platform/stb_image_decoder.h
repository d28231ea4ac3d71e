#pragma once

#include "platform/image_decoder.h"

namespace wf {

// PNG and JPEG through stb_image.
class StbImageDecoder final : public ImageDecoder {
  public:
    Result<std::shared_ptr<Texture>> decode(std::span<const std::uint8_t> bytes) const override;
    Result<std::shared_ptr<Texture>> decodePremultiplied(std::span<const std::uint8_t> bytes) const override;

  private:
    Result<std::shared_ptr<Texture>> decodeAs(std::span<const std::uint8_t> bytes, bool premultiplied) const;
};

}  // namespace wf
