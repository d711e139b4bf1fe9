#pragma once

#include "shell/app.hpp"

namespace zentrope_desktop_lib {

// The tray's menu listener. As an app-wide menu listener it sees every menu activation and acts
// only on the tray's own ids.
void handle_tray_menu_event(const shell::App& app, const shell::MenuEvent& event);

}  // namespace zentrope_desktop_lib
