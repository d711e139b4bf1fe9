// The application's tray icon "main-tray": the window icon, the product's name as its tooltip,
// the tray menu and the two tray listeners.
#pragma once

#include "shell/app.hpp"
#include "shell/core/menu_model.hpp"
#include "shell/platform/tray.hpp"

namespace zentrope_desktop_lib {

inline constexpr const char* kMainTrayId = "main-tray";

// A tray description with default attributes and the id "main-tray".
shell::TrayBuilder new_main_tray_builder();

// Sets the tooltip to the product name, replacing any tooltip set before.
shell::TrayBuilder& set_tray_tooltip(shell::TrayBuilder& builder);

// Builds the tray menu with `factory`, then the tray icon. The process ends with "bundled window
// icon" when the application has no default window icon.
shell::Result<void> create_main_tray(const shell::App& app, shell::MenuFactory& factory);

}  // namespace zentrope_desktop_lib
