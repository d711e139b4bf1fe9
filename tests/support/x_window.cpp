/*
 * Answers questions about a GTK window by finding its X id and then querying xprop or xwininfo
 * from outside. A window that has no id yet, because it is not realised, gives an empty result or
 * false.
 */
#include "tests/support/x_window.hpp"

namespace testing_support {

std::string xid_text(GtkWindow* window) {
  std::uint64_t xid = xid_of(window);
  return xid != 0 ? std::to_string(xid) : "";
}

std::string icccm_state(GtkWindow* window) {
  std::uint64_t xid = xid_of(window);
  if (xid == 0) return {};
  std::string state = wm_state_of(xid);
  // "Withdrawn" and an unset WM_STATE both come out as empty.
  return state == "Normal" || state == "Iconic" ? state : "";
}

std::set<std::string> net_wm_state(GtkWindow* window) {
  std::uint64_t xid = xid_of(window);
  return xid != 0 ? x_atoms(xid, "_NET_WM_STATE") : std::set<std::string>{};
}

std::string map_state(GtkWindow* window) {
  std::string id = xid_text(window);
  if (id.empty()) return {};
  std::string out = tool_output({"xwininfo", "-id", id}).value_or("");
  auto at = out.find("Map State: ");
  if (at == std::string::npos) return {};
  at += std::string("Map State: ").size();
  return out.substr(at, out.find('\n', at) - at);
}

bool wm_active(GtkWindow* window) {
  std::uint64_t xid = xid_of(window);
  // "_NET_ACTIVE_WINDOW(WINDOW): window id # 0x1a00003"
  std::string out = tool_output({"xprop", "-root", "_NET_ACTIVE_WINDOW"}).value_or("");
  auto hash = out.find("# ");
  // The id is tested too, because an unrealised window's 0 would equal a root property of 0x0. For
  // 0x1a00003 the base-16 parse below gives 27262979.
  if (xid == 0 || hash == std::string::npos) return false;
  return std::stoull(out.substr(hash + 2), nullptr, 16) == xid;
}

}  // namespace testing_support
