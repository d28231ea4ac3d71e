#pragma once

#include "engine/image.h"
#include "engine/result.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace wf {

// What of a picture is kept when it is decoded for drawing: its top-left part of at most
// `cropWidth` x `cropHeight` pixels, then scaled down (never up), its aspect kept, to fit inside
// `fitWidth` x `fitHeight`. A zero leaves that side whole.
struct PictureFit {
    int cropWidth = 0, cropHeight = 0;
    int fitWidth = 0, fitHeight = 0;
    friend bool operator==(const PictureFit&, const PictureFit&) = default;
};

class ImageDecoder {
  public:
    virtual ~ImageDecoder() = default;
    // PNG or JPEG bytes into an RGBA texture; never an empty pointer on success.
    virtual Result<std::shared_ptr<Texture>> decode(std::span<const std::uint8_t> bytes) const = 0;
    // The same into the premultiplied layout (Texture), for pictures that are only drawn; `fit`
    // keeps only the part and the size they are drawn at.
    virtual Result<std::shared_ptr<Texture>> decodePremultiplied(std::span<const std::uint8_t> bytes,
                                                                 const PictureFit& fit = {}) const = 0;
};

}  // namespace wf
