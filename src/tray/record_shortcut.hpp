// The recording shortcut, Ctrl+Shift+R, and the global-shortcut service's handler.
#pragma once

#include "shell/app.hpp"
#include "shell/core/key_chord.hpp"
#include "shell/services/global_shortcut/global_shortcut_service.hpp"

namespace zentrope_desktop_lib {

shell::KeyChord record_shortcut();

// Every press of any registered shortcut raises "record-toggle"; releases do nothing. Runs on the
// service's event thread.
void handle_record_shortcut(const shell::App& app, const shell::KeyChord& shortcut,
                            const shell::ShortcutEvent& event);

}  // namespace zentrope_desktop_lib
