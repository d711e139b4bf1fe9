#include "tests/support/x_window.hpp"

#include <sstream>

#include "shell/platform/gobject_ptr.hpp"
#include "tests/support/test_app.hpp"

// Last: Xlib's macros (None, Status, ...) would break the headers above.
#include <gdk/gdkx.h>

namespace testing_support {

std::string run_tool(const std::vector<std::string>& args, int* status) {
  std::vector<char*> argv;
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  gchar* out = nullptr;
  gint wait_status = 0;
  bool ran = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                          &out, nullptr, &wait_status, nullptr);
  shell::GCharPtr owned(out);
  if (status != nullptr) *status = ran && g_spawn_check_wait_status(wait_status, nullptr) ? 0 : 1;
  return owned ? owned.get() : "";
}

std::string xid_text(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk != nullptr ? std::to_string(gdk_x11_window_get_xid(gdk)) : "";
}

std::string x_property(GtkWindow* window, const std::string& property) {
  std::string id = xid_text(window);
  if (id.empty()) return {};
  return run_tool({"xprop", "-id", id, property});
}

std::string icccm_state(GtkWindow* window) {
  // "WM_STATE(WM_STATE):\n\t\twindow state: Normal\n..."
  std::string out = x_property(window, "WM_STATE");
  for (const char* state : {"Normal", "Iconic"}) {
    if (out.find(std::string("window state: ") + state) != std::string::npos) return state;
  }
  return {};
}

std::set<std::string> net_wm_state(GtkWindow* window) {
  // "_NET_WM_STATE(ATOM) = _NET_WM_STATE_ABOVE, _NET_WM_STATE_FULLSCREEN"
  std::string output = x_property(window, "_NET_WM_STATE");
  std::set<std::string> atoms;
  auto eq = output.find('=');
  if (eq == std::string::npos) return atoms;
  std::istringstream list(output.substr(eq + 1));
  std::string atom;
  while (std::getline(list, atom, ',')) {
    auto first = atom.find_first_not_of(" \n");
    auto last = atom.find_last_not_of(" \n");
    if (first != std::string::npos) atoms.insert(atom.substr(first, last - first + 1));
  }
  return atoms;
}

std::string map_state(GtkWindow* window) {
  std::string id = xid_text(window);
  if (id.empty()) return {};
  std::string out = run_tool({"xwininfo", "-id", id});
  auto at = out.find("Map State: ");
  if (at == std::string::npos) return {};
  at += 11;
  return out.substr(at, out.find('\n', at) - at);
}

bool wm_active(GtkWindow* window) {
  std::string id = xid_text(window);
  // "_NET_ACTIVE_WINDOW(WINDOW): window id # 0x1a00003"
  std::string out = run_tool({"xprop", "-root", "_NET_ACTIVE_WINDOW"});
  auto hash = out.find("# ");
  if (id.empty() || hash == std::string::npos) return false;
  return std::stoul(out.substr(hash + 2), nullptr, 16) == std::stoul(id);
}

bool wait_until_managed(GtkWindow* window) {
  return spin_until([&] {
    return gtk_widget_get_mapped(GTK_WIDGET(window)) != 0 && icccm_state(window) == "Normal";
  });
}

}  // namespace testing_support
