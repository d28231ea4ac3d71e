#pragma once

#include <filesystem>
#include <string>
#include "engine/result.h"

typedef struct _GtkWidget GtkWidget;

namespace wf {

// Writes what the widget shows right now — the drawn scene and any web view over it — as a PNG.
// Missing folders are made. Fails with NOTHING_DRAWN, of kind NotYet, while the widget has no
// drawn frame to give (not on screen yet, or between a change and its next frame), which the next
// drawn frame mends.
inline constexpr const char* NOTHING_DRAWN = "the window drew nothing";
Result<> writeWidgetScreenshot(GtkWidget* widget, const std::filesystem::path& file);

}  // namespace wf
