#pragma once

#include <CLI/CLI.hpp>
#include <optional>

namespace wf {

// Every program's exit status for a usage error: the shell convention scripts test for, rather
// than the parser library's own number for each kind of mistake.
inline constexpr int EXIT_USAGE = 2;

// Parses argv into `app`. When the parser stops (help, the version, or a mistake, which it prints
// with a hint) returns the status to end with: 0 after help or the version, EXIT_USAGE otherwise.
inline std::optional<int> parseOrExit(CLI::App& app, int argc, const char* const* argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& stop) {
        return app.exit(stop) == 0 ? 0 : EXIT_USAGE;
    }
    return std::nullopt;
}

}  // namespace wf
