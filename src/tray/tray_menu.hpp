// The tray's menu: Open Zentrope, New Project, Studio, a separator and Quit Zentrope.
#pragma once

#include "shell/core/menu_model.hpp"

namespace zentrope_desktop_lib {

// The first creation that fails ends the build with its error; the items made so far go with it.
shell::Result<shell::ContextMenu> build_tray_menu(shell::MenuFactory& factory);

}  // namespace zentrope_desktop_lib
