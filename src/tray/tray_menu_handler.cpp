/*
 * Turns a tray menu activation into its action: the id text is parsed first, then the main window
 * is shown, sent to a page, or the application exits.
 */
#include "src/tray/tray_menu_handler.hpp"

#include "config/product.hpp"
#include "src/menu/page_scripts.hpp"
#include "src/tray/show_main_window.hpp"
#include "src/tray/tray_item_id.hpp"

namespace zentrope_desktop_lib {

namespace {

// The window is looked up again because show_main_window does not report whether it found one.
void open_studio(const shell::App& app) {
  show_main_window(app);
  if (auto main = app.get_window(config::kMainWindowLabel)) {
    (void)main->eval(menu::navigation_script("/studio"));
  }
}

}  // namespace

void handle_tray_menu_event(const shell::App& app, const shell::MenuEvent& event) {
  auto id = parse_tray_item_id(event.id);
  if (!id) return;
  switch (*id) {
    case TrayItemId::Open:
      show_main_window(app);
      break;
    // New Project has no route of its own and opens /studio as well.
    case TrayItemId::New:
    case TrayItemId::Studio:
      open_studio(app);
      break;
    case TrayItemId::Quit:
      app.exit(0);
      break;
  }
}

}  // namespace zentrope_desktop_lib
