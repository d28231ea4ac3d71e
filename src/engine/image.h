#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace wf {

// Decoded picture: `width * height` pixels, 4 bytes each (R, G, B, A), rows top to bottom.
struct Texture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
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
