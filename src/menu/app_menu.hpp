// The application menu: built during setup for its action table, never installed.
#pragma once

#include "shell/app.hpp"
#include "shell/core/menu_model.hpp"
#include "shell/core/result.hpp"

namespace zentrope_desktop_lib::menu {

// Builds the menu model, places its action table into managed state as MenuActions and
// subscribes handle_menu_event to every menu event of the application. The menu itself is then
// released: it is shown nowhere, but its ids act from any menu that carries them. On the first
// error nothing is registered. Runs on the main thread.
shell::Result<void> build_app_menu(const shell::App& app);
shell::Result<void> build_app_menu(const shell::App& app, shell::MenuFactory& factory);

}  // namespace zentrope_desktop_lib::menu
