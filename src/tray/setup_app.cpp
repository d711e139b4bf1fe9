#include "src/tray/setup_app.hpp"

#include "config/product.hpp"
#include "shell/core/error_line.hpp"
#include "shell/services/deep_link/deep_link_service.hpp"
#include "shell/services/global_shortcut/global_shortcut_service.hpp"
#include "src/lib/deep_link.hpp"
#include "src/menu/app_menu.hpp"
#include "src/tray/main_tray.hpp"
#include "src/tray/main_window_hook.hpp"

namespace zentrope_desktop_lib {

shell::Result<void> setup_app(const shell::App& app, const shell::KeyChord& shortcut) {
  return setup_app(app, shortcut, shell::default_menu_factory());
}

shell::Result<void> setup_app(const shell::App& app, const shell::KeyChord& shortcut,
                              shell::MenuFactory& factory) {
  // The application menu is the only step whose failure ends set-up.
  if (auto menu = menu::build_app_menu(app, factory); !menu) return menu;

  if (auto tray = create_main_tray(app, factory); !tray) {
    shell::print_error_line("tray unavailable: " + tray.error().message);
  }

  auto& shortcuts = app.state<shell::GlobalShortcutService>();
  if (auto registered = shortcuts.register_shortcut(shortcut); !registered) {
    shell::print_error_line("record hotkey unavailable: " + registered.error().message);
  }

  // Deep links: listen first, then take the link the process was started with.
  auto& deep_links = app.state<shell::DeepLinkService>();
  app.listen(shell::kDeepLinkEvent,
             [app](const shell::Event& event) { handle_deep_link_event(app, event); });
  if (auto urls = deep_links.read_launch_urls()) {
    for (const std::string& url : urls.value()) handle_deep_link(app, url);
  }

  // The hook keeps its own handle of the window; it goes when the window does.
  if (auto main = app.get_window(config::kMainWindowLabel)) {
    main->on_window_event([main = *main](const shell::Window&, const shell::WindowEvent& event) {
      handle_main_window_event(main, event);
    });
  }
  return {};
}

}  // namespace zentrope_desktop_lib
