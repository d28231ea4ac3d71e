#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace wf {

// Four bytes per pixel (red, green, blue, alpha), rows from the top.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

struct ImageDecodeResult {
    std::optional<RgbaImage> image;  // empty on failure
    std::string error;
};

class ImageDecoder {
  public:
    virtual ~ImageDecoder() = default;
    // PNG or JPEG bytes.
    virtual ImageDecodeResult decode(std::span<const std::uint8_t> bytes) const = 0;
};

}  // namespace wf
