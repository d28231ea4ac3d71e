#pragma once

#include <string>

#include "canvas.h"

namespace wf::art {

// The animal at the heart of a cover or a page picture, drawn around (cx, cy) at roughly
// 2 × `size` across. Throws std::runtime_error for an unknown kind.
void paintCreature(cairo_t* cr, const std::string& kind, Rgb body, double cx, double cy, double size);

bool knownCreature(const std::string& kind);

}  // namespace wf::art
