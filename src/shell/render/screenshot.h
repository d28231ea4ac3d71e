#pragma once

#include <filesystem>
#include <string>
#include "engine/result.h"

namespace wf {

class Engine;
class Renderer;

// Draws one picture of the scene at `width` x `height` pixels and writes it as a PNG. Missing
// folders are made. Fails with what went wrong.
Result<> writeScreenshot(Renderer& renderer, const Engine& engine, int width, int height,
                         const std::filesystem::path& file);

}  // namespace wf
