// The setup hook: runs once on the main thread when the loop is ready and the main window exists.
#pragma once

#include "shell/app.hpp"
#include "shell/core/key_chord.hpp"

namespace zentrope_desktop_lib {

// Control+Shift+R.
shell::KeyChord record_shortcut();

shell::Result<void> setup_app(const shell::App& app, const shell::KeyChord& shortcut);

}  // namespace zentrope_desktop_lib
