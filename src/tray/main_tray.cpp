/*
 * Assembles the tray icon in three stages: the menu, the description with its icon and listeners,
 * then the build. Errors of the first and last stage go back to the caller.
 */
#include "src/tray/main_tray.hpp"

#include "config/product.hpp"
#include "shell/core/fatal.hpp"
#include "src/tray/tray_icon_handler.hpp"
#include "src/tray/tray_menu.hpp"
#include "src/tray/tray_menu_handler.hpp"

namespace zentrope_desktop_lib {

shell::TrayBuilder new_main_tray_builder() {
  return shell::TrayBuilder(kMainTrayId);
}

shell::TrayBuilder& set_tray_tooltip(shell::TrayBuilder& builder) {
  return builder.tooltip(config::kProductName);
}

shell::Result<void> create_main_tray(const shell::App& app, shell::MenuFactory& factory) {
  auto menu = build_tray_menu(factory);
  // The menu is made first, so its failure returns before there is any tray to undo.
  if (!menu) return menu.error();

  shell::TrayBuilder builder = new_main_tray_builder();
  const auto& icon = app.definition().default_window_icon;
  if (!icon) shell::fatal("bundled window icon");
  builder.icon(shell::TrayIconImage::copy_of(*icon));
  set_tray_tooltip(builder);
  // The menu is kept off the left click, which handle_tray_icon_event uses to show the main
  // window.
  builder.menu(std::move(menu).value())
      .show_menu_on_left_click(false)
      .on_menu_event(handle_tray_menu_event)
      .on_icon_event(handle_tray_icon_event);
  // The shell keeps the tray for the life of the application.
  auto tray = builder.build(app);
  if (!tray) return tray.error();
  return {};
}

}  // namespace zentrope_desktop_lib
