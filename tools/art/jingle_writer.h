#pragma once

#include <filesystem>

namespace wf::art {

// Writes the splash's jingle: a short rising run of soft bell-like notes, as a 16-bit mono WAV
// file. The samples are computed, so every build writes the same bytes.
void writeJingle(const std::filesystem::path& file);

}  // namespace wf::art
