/*
 * Asks other X clients' tools about a window and parses the text they print. tool_output starts
 * the program; property_of builds an xprop call and cuts the value out of its line, and x_property
 * and root_property differ only in the target they pass. x_atoms and x_cardinals split that value
 * at commas. A missing value travels upwards as nullopt, an empty container or an empty string.
 * wait_until_managed joins these queries into one condition for spin_until.
 */
#include "tests/support/x_tools.hpp"

#include <glib.h>

#include <ostream>
#include <sstream>

#include "tests/support/test_app.hpp"

// Last: Xlib's macros (None, Status, ...) would break the headers above.
#include <gdk/gdkx.h>

namespace testing_support {

namespace {

std::string trim(const std::string& text) {
  auto first = text.find_first_not_of(" \t\n");
  if (first == std::string::npos) return {};
  auto last = text.find_last_not_of(" \t\n");
  return text.substr(first, last - first + 1);
}

std::string hex(std::uint64_t xid) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "0x%llx", static_cast<unsigned long long>(xid));
  return buffer;
}

// The target goes before the property name, because xprop takes its options first. A line such as
// "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 24, 1" gives "1, 1, 24, 1".
std::optional<std::string> property_of(const std::vector<std::string>& target,
                                       const std::string& property) {
  std::vector<std::string> argv = {"xprop"};
  argv.insert(argv.end(), target.begin(), target.end());
  argv.push_back(property);
  auto out = tool_output(argv);
  if (!out) return std::nullopt;
  // "NAME(TYPE) = value" or "NAME(WINDOW): window id # 0x..."; unset: "NAME:  not found."
  if (out->find("not found") != std::string::npos || out->find("no such atom") != std::string::npos)
    return std::nullopt;
  // Tried before the colon, so that a value which itself contains ": ", such as a title, is kept
  // whole.
  auto eq = out->find(" = ");
  if (eq != std::string::npos) return trim(out->substr(eq + 3));
  auto colon = out->find(": ");
  if (colon != std::string::npos) return trim(out->substr(colon + 2));
  return std::nullopt;
}

std::vector<std::string> split_list(const std::string& text) {
  std::vector<std::string> items;
  std::istringstream list(text);
  std::string item;
  while (std::getline(list, item, ',')) {
    item = trim(item);
    if (!item.empty()) items.push_back(item);
  }
  return items;
}

}  // namespace

std::optional<std::string> tool_output(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // The pointers borrow from argv, which outlives their use because g_spawn_sync returns only
  // after the program has ended.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  char* out = nullptr;
  int status = 0;
  gboolean ran = g_spawn_sync(nullptr, args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                              &out, nullptr, &status, nullptr);
  std::string text = out != nullptr ? out : "";
  g_free(out);
  if (!ran || !g_spawn_check_wait_status(status, nullptr)) return std::nullopt;
  return text;
}

std::uint64_t xid_of(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk == nullptr ? 0 : gdk_x11_window_get_xid(gdk);
}

std::optional<XGeometry> client_geometry(std::uint64_t xid) {
  auto out = tool_output({"xwininfo", "-id", hex(xid)});
  if (!out) return std::nullopt;
  XGeometry g;
  int found = 0;
  std::istringstream lines(*out);
  std::string line;
  // Returns a bool so that the caller can count hits; std::stoi skips the blanks after the key and
  // stops at the first character that is not part of the number.
  auto value_after = [](const std::string& l, const std::string& key, int& into) {
    auto at = l.find(key);
    if (at == std::string::npos) return false;
    into = std::stoi(l.substr(at + key.size()));
    return true;
  };
  while (std::getline(lines, line)) {
    found += value_after(line, "Absolute upper-left X:", g.x);
    found += value_after(line, "Absolute upper-left Y:", g.y);
    found += value_after(line, "Width:", g.width);
    found += value_after(line, "Height:", g.height);
  }
  // All four numbers must have been found, or a default of 0 could pass for a measurement.
  if (found != 4) return std::nullopt;
  return g;
}

std::optional<std::string> x_property(std::uint64_t xid, const std::string& property) {
  return property_of({"-id", hex(xid)}, property);
}

std::optional<std::string> root_property(const std::string& property) {
  return property_of({"-root"}, property);
}

std::set<std::string> x_atoms(std::uint64_t xid, const std::string& property) {
  auto value = x_property(xid, property);
  if (!value) return {};
  auto items = split_list(*value);
  return {items.begin(), items.end()};
}

// Items must be numeric, as std::stol throws otherwise. Unlike x_atoms, this keeps order and
// duplicates: "0, 0, 24, 0" gives four entries.
std::vector<long> x_cardinals(std::uint64_t xid, const std::string& property) {
  std::vector<long> numbers;
  auto value = x_property(xid, property);
  if (!value) return numbers;
  for (const std::string& item : split_list(*value)) numbers.push_back(std::stol(item));
  return numbers;
}

// Calls xprop directly because x_property would cut after the first ": " and return "Normal"
// together with the icon window line.
std::string wm_state_of(std::uint64_t xid) {
  // "WM_STATE(WM_STATE):\n\t\twindow state: Normal\n\t\ticon window: 0x0"
  auto out = tool_output({"xprop", "-id", hex(xid), "WM_STATE"});
  if (!out) return {};
  auto at = out->find("window state: ");
  if (at == std::string::npos) return {};
  auto start = at + std::string("window state: ").size();
  return out->substr(start, out->find('\n', start) - start);
}

bool wait_until_managed(GtkWindow* window) {
  return spin_until([&] {
    std::uint64_t xid = xid_of(window);
    // The cheap checks come first, so no tool is started until the window has an id and is mapped.
    return xid != 0 && gtk_widget_get_mapped(GTK_WIDGET(window)) != 0 &&
           wm_state_of(xid) == "Normal" && x_cardinals(xid, "_NET_FRAME_EXTENTS").size() == 4;
  });
}

std::ostream& operator<<(std::ostream& out, const XGeometry& g) {
  return out << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
}

}  // namespace testing_support
