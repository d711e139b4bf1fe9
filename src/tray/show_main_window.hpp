#pragma once

#include "shell/app.hpp"

namespace zentrope_desktop_lib {

// Shows, restores and focuses the main window; does nothing when it is absent.
void show_main_window(const shell::App& app);

}  // namespace zentrope_desktop_lib
