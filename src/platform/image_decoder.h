#pragma once

#include "engine/image.h"
#include "engine/result.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace wf {

class ImageDecoder {
  public:
    virtual ~ImageDecoder() = default;
    // PNG or JPEG bytes into an RGBA texture; never an empty pointer on success.
    virtual Result<std::shared_ptr<Texture>> decode(std::span<const std::uint8_t> bytes) const = 0;
    // The same into the premultiplied layout (Texture), for pictures that are only drawn.
    virtual Result<std::shared_ptr<Texture>> decodePremultiplied(
        std::span<const std::uint8_t> bytes) const = 0;
};

}  // namespace wf
