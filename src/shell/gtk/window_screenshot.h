#pragma once

#include <filesystem>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace wf {

// Writes what the widget shows right now — the drawn scene and any web view over it — as a PNG.
// Missing folders are made. Returns an error text, empty on success.
std::string writeWidgetScreenshot(GtkWidget* widget, const std::filesystem::path& file);

}  // namespace wf
