/*
 * Renders one frame into an off-screen cairo image and saves it as a PNG. It goes through
 * Renderer::render, so it also sweeps that renderer's texture and text caches as a drawn frame
 * does.
 */
#include "shell/render/screenshot.h"

#include <cairo.h>

#include <system_error>

#include "shell/render/renderer.h"

namespace wf {

Result<> writeScreenshot(Renderer& renderer, const Engine& engine, int width, int height,
                         const std::filesystem::path& file) {
    if (width <= 0 || height <= 0)
        return Error{"the picture size " + std::to_string(width) + "x" + std::to_string(height) +
                     " is empty"};
    // Passing an error code keeps create_directories from throwing; without the folder, the PNG
    // write below reports the failure.
    std::error_code ec;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    renderer.render(cr, engine, width, height);
    cairo_destroy(cr);
    const cairo_status_t status = cairo_surface_write_to_png(surface, file.c_str());
    cairo_surface_destroy(surface);
    // The status is a plain value, so it outlives the surface released above.
    if (status != CAIRO_STATUS_SUCCESS)
        return Error{"cannot write " + file.string() + ": " + cairo_status_to_string(status)};
    return {};
}

}  // namespace wf
