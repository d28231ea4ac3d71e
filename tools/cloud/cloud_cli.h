#pragma once

#include <string>

#include "cloud/cloud_config.h"

namespace wf {

enum class CliResult { Run, Exit };

// Fills `config` from `--settings FILE` first and then from the other flags, so a flag overrides
// the file. On Exit, `exitCode` says how (0 after --help) and the parser has printed its message.
CliResult parseCloudCommandLine(int argc, char** argv, CloudConfig& config, int& exitCode);

}  // namespace wf
