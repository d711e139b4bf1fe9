/*
 * Narrows the tray icon's events down to a completed left click and hands that to
 * show_main_window.
 */
#include "src/tray/tray_icon_handler.hpp"

#include "src/tray/show_main_window.hpp"

namespace zentrope_desktop_lib {

void handle_tray_icon_event(const shell::Tray& tray, const shell::TrayIconEvent& event) {
  using Event = shell::TrayIconEvent;
  if (event.kind != Event::Kind::Click || event.button != Event::Button::Left ||
      event.button_state != Event::ButtonState::Up) {
    return;
  }
  // The click is dropped when the tray yields no app.
  if (auto app = tray.app()) show_main_window(*app);
}

}  // namespace zentrope_desktop_lib
