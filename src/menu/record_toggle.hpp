// The app-wide "record-toggle" event, raised by the menu and by the recording shortcut.
#pragma once

#include "shell/app.hpp"
#include "shell/core/result.hpp"

namespace zentrope_desktop_lib::menu {

inline constexpr std::string_view kRecordToggleEvent = "record-toggle";

// Emits "record-toggle" with a null payload to every page and host listener. Any thread.
shell::Result<void> emit_record_toggle(const shell::App& app);

}  // namespace zentrope_desktop_lib::menu
