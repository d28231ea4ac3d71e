/*
 * Draws a widget into an off-screen texture with its window's own renderer and saves that as a
 * PNG. Finding nothing to draw gives the retryable NotYet; a failed render or write gives a plain
 * error.
 */
#include "shell/gtk/window_screenshot.h"

#include <gtk/gtk.h>

#include <system_error>

namespace wf {

Result<> writeWidgetScreenshot(GtkWidget* widget, const std::filesystem::path& file) {
    const int width = gtk_widget_get_width(widget);
    const int height = gtk_widget_get_height(widget);
    if (width <= 0 || height <= 0)
        return Error{NOTHING_DRAWN, ErrorKind::NotYet};
    GtkNative* native = gtk_widget_get_native(widget);
    GskRenderer* renderer = native ? gtk_native_get_renderer(native) : nullptr;
    if (!renderer)
        return Error{NOTHING_DRAWN, ErrorKind::NotYet};

    GdkPaintable* paintable = gtk_widget_paintable_new(widget);
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(paintable, GDK_SNAPSHOT(snapshot), width, height);
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    // The node stands on its own now, so the paintable can go before the check and the early
    // return leaks nothing.
    g_object_unref(paintable);
    if (!node)
        return Error{NOTHING_DRAWN, ErrorKind::NotYet};

    // Fixes the picture to the widget's size; without it the texture would take the node's own
    // bounds.
    graphene_rect_t viewport =
        GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
    GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &viewport);
    gsk_render_node_unref(node);
    if (!texture)
        return Error{"the window could not be drawn into a picture"};

    // The error code only keeps this from throwing: a folder that could not be made ends in the
    // failed save below.
    std::error_code ec;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    const bool saved = gdk_texture_save_to_png(texture, file.c_str());
    g_object_unref(texture);
    if (!saved)
        return Error{"cannot write " + file.string()};
    return {};
}

}  // namespace wf
