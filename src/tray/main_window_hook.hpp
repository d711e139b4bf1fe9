#pragma once

#include "shell/app.hpp"

namespace zentrope_desktop_lib {

// Minimise-to-hide: a resize reported while the window is minimised hides it. The tray, a second
// launch and deep links bring it back.
void handle_main_window_event(const shell::Window& window, const shell::WindowEvent& event);

}  // namespace zentrope_desktop_lib
