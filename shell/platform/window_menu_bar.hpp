// The menu bar place of a window: a window's content is a vertical box with an optional menu bar
// above the web view.
#pragma once

#include <gtk/gtk.h>

#include "shell/platform/app_core.hpp"

namespace shell {

// Puts `bar` (a GtkMenuBar) at the top of the window's content; the caller keeps its own
// reference and destroys the bar to take it away again.
Result<void> attach_menu_bar(const WindowCore& window, GtkWidget* bar);

// The menu bar the window shows, if any.
GtkWidget* window_menu_bar(const WindowCore& window);

}  // namespace shell
