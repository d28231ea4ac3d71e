#pragma once

namespace wf {

// What the grown-ups' question says it guards, on a line under its title.
inline constexpr const char* GATE_FOR_WEB_PAGE = "to open a web page";
inline constexpr const char* GATE_FOR_EMAIL = "to send an e-mail";
inline constexpr const char* GATE_FOR_REMOVING = "to remove readers";
inline constexpr const char* GATE_FOR_REMOVING_LESSON = "to remove a lesson";
inline constexpr const char* GATE_FOR_QUITTING = "to close the app";

}  // namespace wf
