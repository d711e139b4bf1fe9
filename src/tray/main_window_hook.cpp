#include "src/tray/main_window_hook.hpp"

namespace zentrope_desktop_lib {

void handle_main_window_event(const shell::Window& window, const shell::WindowEvent& event) {
  if (event.kind != shell::WindowEvent::Kind::Resized) return;
  // A failed query counts as not minimised.
  if (window.is_minimized().value_or(false)) (void)window.hide();
}

}  // namespace zentrope_desktop_lib
