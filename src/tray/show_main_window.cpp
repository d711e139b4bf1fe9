/*
 * Looks the window up afresh on each call; a failed step does not stop the next ones.
 */
#include "src/tray/show_main_window.hpp"

#include "config/product.hpp"

namespace zentrope_desktop_lib {

void show_main_window(const shell::App& app) {
  auto main = app.get_window(config::kMainWindowLabel);
  if (!main) return;
  (void)main->show();
  (void)main->unminimize();
  (void)main->focus();
}

}  // namespace zentrope_desktop_lib
