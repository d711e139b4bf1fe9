// Builds the application menu model from its layout, recording each action item's action.
#pragma once

#include <optional>
#include <string_view>

#include "shell/core/menu_model.hpp"
#include "shell/core/result.hpp"
#include "src/menu/action_registry.hpp"
#include "src/menu/menu_action.hpp"

namespace zentrope_desktop_lib::menu {

// Mints the next id, records `action` under it, creates an enabled item with that id and text
// and appends it. When the creation fails its error is returned; the recorded action stays in the
// registry, which a failing build throws away.
shell::Result<shell::SubmenuBuilder> add_action_item(shell::SubmenuBuilder submenu,
                                                     shell::MenuFactory& factory,
                                                     ActionRegistry& registry,
                                                     std::string_view text, MenuAction action,
                                                     std::optional<std::string_view> accelerator);

// The twelve submenus in order, with the ids "m0" to "m61". The first failing step ends the build
// with its error.
shell::Result<shell::Menu> build_menu_model(shell::MenuFactory& factory, ActionRegistry& registry);

}  // namespace zentrope_desktop_lib::menu
