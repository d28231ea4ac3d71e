#pragma once

#include <filesystem>
#include <string>

namespace wf {

class Engine;
class Renderer;

// Draws one picture of the scene at `width` x `height` pixels and writes it as a PNG. Missing
// folders are made. Returns an error text, empty on success.
std::string writeScreenshot(Renderer& renderer, const Engine& engine, int width, int height,
                            const std::filesystem::path& file);

}  // namespace wf
