// The setup hook: runs once on the main thread when the loop is ready and the main window exists.
#pragma once

#include "shell/app.hpp"
#include "shell/core/key_chord.hpp"
#include "shell/core/menu_model.hpp"
#include "src/tray/record_shortcut.hpp"

namespace zentrope_desktop_lib {

// Builds the application menu, the tray, registers `shortcut`, hands over the launch's deep link
// and attaches minimise-to-hide. Only a failed application menu is an error; the tray and the
// shortcut report their failures on standard error and set-up goes on.
shell::Result<void> setup_app(const shell::App& app, const shell::KeyChord& shortcut);

// The same, with the menus' parts made by `factory`.
shell::Result<void> setup_app(const shell::App& app, const shell::KeyChord& shortcut,
                              shell::MenuFactory& factory);

}  // namespace zentrope_desktop_lib
