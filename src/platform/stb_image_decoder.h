#pragma once

#include "platform/image_decoder.h"

namespace wf {

// PNG and JPEG through stb_image; pictures are scaled down with stb_image_resize.
class StbImageDecoder final : public ImageDecoder {
  public:
    Result<std::shared_ptr<Texture>> decode(std::span<const std::uint8_t> bytes) const override;
    Result<std::shared_ptr<Texture>> decodePremultiplied(std::span<const std::uint8_t> bytes,
                                                         const PictureFit& fit = {}) const override;

  private:
    Result<std::shared_ptr<Texture>> decodeAs(std::span<const std::uint8_t> bytes, bool premultiplied,
                                              const PictureFit& fit) const;
};

}  // namespace wf
