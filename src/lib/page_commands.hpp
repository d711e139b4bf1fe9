// The program's own page commands: `set_export_progress`, `clear_export_progress`,
// `prevent_sleep` and `allow_sleep`.
#pragma once

#include <cstdint>

#include "shell/app.hpp"
#include "shell/core/command.hpp"

namespace zentrope_desktop_lib {

// Answers the four commands and returns true; returns false for any other name, unanswered.
bool handle_page_command(const shell::App& app, shell::CommandCall& call);

// The launcher percentage for a progress value: clamped to 0..1, scaled to 0..100 and rounded
// with halves away from zero; NaN gives 0.
std::uint64_t export_progress_percent(double value);

}  // namespace zentrope_desktop_lib
