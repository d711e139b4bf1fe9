// A window as the X server and the window manager see it, read with the X tools as another
// client would, so nothing of this process's own view of the window is involved.
#pragma once

#include <gtk/gtk.h>

#include <set>
#include <string>
#include <vector>

namespace testing_support {

// Runs a program (no shell) and returns its standard output; `status` gets its exit status.
std::string run_tool(const std::vector<std::string>& argv, int* status = nullptr);

std::string xid_text(GtkWindow* window);
std::string x_property(GtkWindow* window, const std::string& property);

// WM_STATE as the window manager sets it: "Normal", "Iconic", or "" when the window is withdrawn.
std::string icccm_state(GtkWindow* window);
// _NET_WM_STATE's atoms.
std::set<std::string> net_wm_state(GtkWindow* window);
// xwininfo's map state: "IsViewable", "IsUnMapped" or "IsUnviewable".
std::string map_state(GtkWindow* window);
// Whether the window manager names this window as the active one.
bool wm_active(GtkWindow* window);

// Waits until the window is shown and the window manager has taken it on.
bool wait_until_managed(GtkWindow* window);

}  // namespace testing_support
