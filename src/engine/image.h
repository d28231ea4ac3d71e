#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace wf {

// Decoded picture, rows top to bottom, in one of two layouts: `rgba`, 4 bytes a pixel (R, G, B, A,
// straight alpha), or `premultiplied`, one 32-bit word a pixel (0xAARRGGBB in the machine's byte
// order, colour already multiplied by alpha), the renderer's own layout, which it draws from
// without a copy. Only one of the two is filled.
struct Texture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    std::vector<uint32_t> premultiplied;

    size_t pixelCount() const { return static_cast<size_t>(width) * static_cast<size_t>(height); }
    size_t byteSize() const { return rgba.size() + premultiplied.size() * sizeof(uint32_t); }
};

// Draws a picture (or, without one, a plain rectangle of `color`) over the object's rectangle.
class Image : public Cloneable<Image> {
  public:
    std::shared_ptr<const Texture> texture;
    // Part of the texture in pixels (origin top-left); empty = the whole texture.
    Rect region;
    Color color;
    // Letterbox the picture inside the rectangle instead of stretching it.
    bool preserveAspect = false;
    // Rounds the corners of the drawn rectangle (canvas units); 0 = square corners.
    float cornerRadius = 0;
    // Whether a press on this rectangle hits the object (see hitTest).
    bool raycastTarget = true;
};

}  // namespace wf
