/*
 * Defines the recording chord and turns its presses into the same event the menu raises.
 */
#include "src/tray/record_shortcut.hpp"

#include "src/menu/record_toggle.hpp"

namespace zentrope_desktop_lib {

shell::KeyChord record_shortcut() {
  return shell::KeyChord{shell::modifier::kControl | shell::modifier::kShift, shell::key::kR};
}

void handle_record_shortcut(const shell::App& app, const shell::KeyChord&,
                            const shell::ShortcutEvent& event) {
  // Without this test the release would toggle again right after the press.
  if (event.state != shell::ShortcutState::Pressed) return;
  (void)menu::emit_record_toggle(app);
}

}  // namespace zentrope_desktop_lib
