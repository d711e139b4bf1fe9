#include "src/tray/setup_app.hpp"

namespace zentrope_desktop_lib {

shell::KeyChord record_shortcut() {
  return shell::KeyChord{shell::modifier::kControl | shell::modifier::kShift, shell::key::kR};
}

shell::Result<void> setup_app(const shell::App&, const shell::KeyChord&) {
  return {};
}

}  // namespace zentrope_desktop_lib
