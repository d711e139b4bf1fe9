// The tray as the desktop sees it: a stand-in StatusNotifierWatcher on the test bus, and the
// indicator's item and its exported menu read and clicked over D-Bus from a connection of the
// test's own. Calls run the main loop while they wait, since the item may be served by this very
// process.
#pragma once

#include <glib.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shell/platform/gobject_ptr.hpp"

namespace testing_support {

using namespace std::chrono_literals;

struct TrayItemAddress {
  std::string service;  // bus name
  std::string path;     // object path of the org.kde.StatusNotifierItem
};

struct WatcherEntry {
  std::string event;  // "registered" or "unregistered"
  TrayItemAddress item;
};

class StandInWatcher {
 public:
  // Starts the stand-in on the session bus and waits until it owns its name.
  StandInWatcher();
  ~StandInWatcher();
  StandInWatcher(const StandInWatcher&) = delete;
  StandInWatcher& operator=(const StandInWatcher&) = delete;

  std::vector<WatcherEntry> entries() const;
  // Runs the main loop until an item whose path ends with `path_suffix` has registered.
  std::optional<TrayItemAddress> wait_for_item(const std::string& path_suffix = "",
                                               std::chrono::milliseconds timeout = 20s) const;

 private:
  std::filesystem::path log_;
  GPid pid_ = 0;
};

// Calls `method` and returns its reply, or nothing on an error or time-out. Takes `parameters`
// (floating references are sunk).
std::optional<shell::GVariantPtr> bus_call(const std::string& service, const std::string& path,
                                           const std::string& interface, const std::string& method,
                                           GVariant* parameters,
                                           std::chrono::milliseconds timeout = 10s);

// A property of the item's org.kde.StatusNotifierItem interface.
std::optional<shell::GVariantPtr> item_property(const TrayItemAddress& item,
                                                const std::string& name);
std::string item_string_property(const TrayItemAddress& item, const std::string& name);

struct MenuEntryOnBus {
  int id = 0;
  std::string label;
  std::string type;  // "separator" for separators, else empty
  bool enabled = true;
  int toggle_state = -1;  // a check item's state (0 or 1); -1 for other entries
};

// The top level of the menu exported at `menu_path` by `service`, in order.
std::vector<MenuEntryOnBus> menu_layout(const std::string& service, const std::string& menu_path);
// The entries of the item's menu (its Menu property).
std::vector<MenuEntryOnBus> item_menu(const TrayItemAddress& item);
// Sends a "clicked" event for the entry with this label, as a panel does; false when there is
// no such entry or the call fails.
bool click_menu_entry(const std::string& service, const std::string& menu_path,
                      const std::string& label);
bool click_item_menu_entry(const TrayItemAddress& item, const std::string& label);

}  // namespace testing_support
