// A window's state as the X server and the window manager report it, for a GTK window of this
// process, read with the X tools (tests/support/x_tools.hpp) as another client would.
#pragma once

#include <gtk/gtk.h>

#include <set>
#include <string>

#include "tests/support/x_tools.hpp"

namespace testing_support {

// The window id as xdotool takes it (decimal).
std::string xid_text(GtkWindow* window);

// WM_STATE as the window manager sets it: "Normal", "Iconic", or "" when the window is withdrawn.
std::string icccm_state(GtkWindow* window);
// _NET_WM_STATE's atoms.
std::set<std::string> net_wm_state(GtkWindow* window);
// xwininfo's map state: "IsViewable", "IsUnMapped" or "IsUnviewable".
std::string map_state(GtkWindow* window);
// Whether the window manager names this window as the active one.
bool wm_active(GtkWindow* window);

}  // namespace testing_support
