#pragma once

#include "shell/platform/tray.hpp"

namespace zentrope_desktop_lib {

// The tray's icon listener: a left click, on release, shows the main window. The indicator tray
// reports no icon events, so on this platform it is never called.
void handle_tray_icon_event(const shell::Tray& tray, const shell::TrayIconEvent& event);

}  // namespace zentrope_desktop_lib
