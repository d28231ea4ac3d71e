#pragma once

#include <string>

typedef struct _GtkWindow GtkWindow;

namespace wf {

// Hands a web page, "mailto:" link or store page to the desktop's handler for its scheme, with
// `parent` as the window it was asked from. Returns at once; a link nothing can open is logged.
void openUriOnDesktop(GtkWindow* parent, const std::string& uri);

}  // namespace wf
