#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/image.h"
#include "platform/image_decoder.h"

namespace wf {

struct LoadedPicture {
    std::string path;
    std::shared_ptr<Texture> texture;  // empty on failure
    std::string error;
};

// Reads picture files and decodes them into the premultiplied layout away from the main thread,
// so that no frame waits for a decode. Both calls belong to the main thread.
class PictureLoader {
  public:
    virtual ~PictureLoader() = default;
    // Queues the file, to be decoded to what `fit` keeps of it; its result comes out of a later
    // takeFinished.
    virtual void request(std::string path, PictureFit fit = {}) = 0;
    // The pictures handed back since the last call (at a frame start), in the order requested.
    virtual std::vector<LoadedPicture> takeFinished() = 0;
};

}  // namespace wf
