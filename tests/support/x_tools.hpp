// What other X clients see of a window: the X11 command-line tools (xwininfo, xprop, xdotool,
// xrandr) run on the test world's display, so that nothing of this process's own view of the
// window is involved.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace testing_support {

// Runs a program with its arguments (no shell) and returns its standard output; nothing when it
// cannot be started or exits with a failure.
std::optional<std::string> tool_output(const std::vector<std::string>& argv);

// The X window id of a realised toplevel.
std::uint64_t xid_of(GtkWindow* window);

struct XGeometry {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const XGeometry&, const XGeometry&) = default;
};

// The client area as xwininfo reports it: its absolute position on the screen and its size.
std::optional<XGeometry> client_geometry(std::uint64_t xid);

// The property as xprop prints it after "=" (or ":" for windows), trimmed; nothing when unset.
std::optional<std::string> x_property(std::uint64_t xid, const std::string& property);
std::optional<std::string> root_property(const std::string& property);

// A list-valued property ("A, B, C") as its items.
std::set<std::string> x_atoms(std::uint64_t xid, const std::string& property);
std::vector<long> x_cardinals(std::uint64_t xid, const std::string& property);

// "Normal", "Iconic" or "Withdrawn" from WM_STATE; empty when the window manager has not set it.
std::string wm_state_of(std::uint64_t xid);

// Waits (running the main loop) until the window manager has framed and shown the window.
bool wait_until_managed(GtkWindow* window);

std::ostream& operator<<(std::ostream& out, const XGeometry& g);

}  // namespace testing_support
