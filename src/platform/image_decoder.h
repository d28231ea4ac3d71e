#pragma once

#include "engine/image.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace wf {

struct ImageDecodeResult {
    std::shared_ptr<Texture> texture;  // empty on failure
    std::string error;
};

class ImageDecoder {
  public:
    virtual ~ImageDecoder() = default;
    // PNG or JPEG bytes into an RGBA texture.
    virtual ImageDecodeResult decode(std::span<const std::uint8_t> bytes) const = 0;
    // The same into the premultiplied layout (Texture), for pictures that are only drawn.
    virtual ImageDecodeResult decodePremultiplied(std::span<const std::uint8_t> bytes) const = 0;
};

}  // namespace wf
