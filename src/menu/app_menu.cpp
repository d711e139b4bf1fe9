/*
 * Builds the menu model for the actions recorded along the way, then makes them available to the
 * handler of menu events.
 */
#include "src/menu/app_menu.hpp"

#include "src/menu/action_registry.hpp"
#include "src/menu/app_menu_builder.hpp"
#include "src/menu/menu_actions.hpp"
#include "src/menu/menu_event_handler.hpp"

namespace zentrope_desktop_lib::menu {

shell::Result<void> build_app_menu(const shell::App& app) {
  return build_app_menu(app, shell::default_menu_factory());
}

shell::Result<void> build_app_menu(const shell::App& app, shell::MenuFactory& factory) {
  ActionRegistry registry;
  auto built = build_menu_model(factory, registry);
  if (!built) return built.error();
  // Managed before subscribing, because the handler looks up `MenuActions` in the state.
  app.manage(MenuActions(std::move(registry.actions)));
  app.on_menu_event(handle_menu_event);
  return {};
}

}  // namespace zentrope_desktop_lib::menu
