#pragma once

#include "platform/translations.h"

namespace wf {

// What the grown-ups' question says it guards, on a line under its title.
inline constexpr const char* GATE_FOR_WEB_PAGE = translatable("to open a web page");
inline constexpr const char* GATE_FOR_EMAIL = translatable("to send an e-mail");
inline constexpr const char* GATE_FOR_REMOVING = translatable("to remove readers");
inline constexpr const char* GATE_FOR_REMOVING_LESSON = translatable("to remove a lesson");
inline constexpr const char* GATE_FOR_QUITTING = translatable("to close the app");

}  // namespace wf
