#include "src/tray/setup_app.hpp"

#include "shell/services/deep_link/deep_link_service.hpp"
#include "src/lib/deep_link.hpp"
#include "src/menu/app_menu.hpp"

namespace zentrope_desktop_lib {

shell::KeyChord record_shortcut() {
  return shell::KeyChord{shell::modifier::kControl | shell::modifier::kShift, shell::key::kR};
}

shell::Result<void> setup_app(const shell::App& app, const shell::KeyChord&) {
  // The application menu is the only step whose failure ends set-up.
  if (auto menu = menu::build_app_menu(app); !menu) return menu;

  // Deep links: listen first, then take the link the process was started with.
  auto& deep_links = app.state<shell::DeepLinkService>();
  app.listen(shell::kDeepLinkEvent,
             [app](const shell::Event& event) { handle_deep_link_event(app, event); });
  if (auto urls = deep_links.read_launch_urls()) {
    for (const std::string& url : urls.value()) handle_deep_link(app, url);
  }
  return {};
}

}  // namespace zentrope_desktop_lib
