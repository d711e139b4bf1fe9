/*
 * Plays the desktop's side of the tray. The watcher is a Python process that logs registrations as
 * JSON lines; wait_for_item polls that log and yields the address that the D-Bus helpers take.
 * Those build on each other: bus_call sends one request on a fresh connection, item_property
 * unwraps a property, menu_layout decodes the exported menu, and the click functions look up an
 * entry's id there before sending its event. Waiting is done by turning the main loop, so an item
 * served by this process can reply.
 */
#include "tests/support/status_notifier.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "tests/support/test_app.hpp"

namespace testing_support {

namespace {

constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";

// Opens a new connection instead of GLib's shared one, so the test is a separate peer on the bus
// even when the item lives in this process. Returns an empty pointer when there is no address or
// the connection fails.
shell::GObjectPtr<GDBusConnection> private_connection() {
  shell::GErrorSlot error;
  shell::GCharPtr address(
      g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
  if (!address) return {};
  return shell::GObjectPtr<GDBusConnection>::adopt(g_dbus_connection_new_for_address_sync(
      address.get(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, error.out()));
}

}  // namespace

StandInWatcher::StandInWatcher() {
  log_ = std::filesystem::path(std::getenv("ZENTROPE_TEST_WORLD")) / "watcher.log";
  std::string script = std::string(ZENTROPE_TEST_SUPPORT_DIR) + "/status_notifier_watcher.py";
  std::string ready = log_.string() + ".ready";
  // Debian's own Python has the D-Bus bindings.
  std::vector<std::string> args{"/usr/bin/python3", script, log_.string(), ready};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  shell::GErrorSlot error;
  bool spawned = g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr,
                               &pid_, error.out());
  EXPECT_TRUE(spawned) << error.message();

  bool owned = false;
  // The watch reports the name whether it is already owned or appears later, so it doesn't matter
  // how fast the script starts.
  guint watch = g_bus_watch_name(
      G_BUS_TYPE_SESSION, "org.kde.StatusNotifierWatcher", G_BUS_NAME_WATCHER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, gpointer data) {
        *static_cast<bool*>(data) = true;
      },
      nullptr, &owned, nullptr);
  EXPECT_TRUE(spin_until([&] { return owned; })) << "the stand-in watcher did not start";
  // The callback holds a pointer to the local flag, so the watch must end before the constructor
  // returns.
  g_bus_unwatch_name(watch);
}

StandInWatcher::~StandInWatcher() {
  // Zero means the spawn failed; kill(0) would signal the whole process group of the test.
  if (pid_ != 0) {
    kill(pid_, SIGTERM);
    g_spawn_close_pid(pid_);
  }
}

// Reads the whole log again on each call, in the order written, and skips lines that don't parse.
std::vector<WatcherEntry> StandInWatcher::entries() const {
  std::vector<WatcherEntry> out;
  std::ifstream in(log_);
  std::string line;
  while (std::getline(in, line)) {
    auto entry = nlohmann::json::parse(line, nullptr, false);
    if (entry.is_discarded()) continue;
    out.push_back({entry["event"], {entry["service"], entry["path"]}});
  }
  return out;
}

std::optional<TrayItemAddress> StandInWatcher::wait_for_item(
    const std::string& path_suffix, std::chrono::milliseconds timeout) const {
  std::optional<TrayItemAddress> found;
  spin_until(
      [&] {
        for (const WatcherEntry& e : entries()) {
          const std::string& p = e.item.path;
          // The size test comes first because the subtraction is unsigned and would wrap for a
          // short path. With the suffix "tray" and the path "/org/tray", 9 - 4 = 5, so the
          // comparison starts at the "t". An empty suffix matches the first registered item.
          if (e.event == "registered" && p.size() >= path_suffix.size() &&
              p.compare(p.size() - path_suffix.size(), path_suffix.size(), path_suffix) == 0) {
            found = e.item;
            return true;
          }
        }
        return false;
      },
      timeout);
  return found;
}

std::optional<shell::GVariantPtr> bus_call(const std::string& service, const std::string& path,
                                           const std::string& interface, const std::string& method,
                                           GVariant* parameters,
                                           std::chrono::milliseconds timeout) {
  // Turns a floating reference into a real one that owned_parameters releases on every way out,
  // including a failed connection.
  if (parameters != nullptr) g_variant_ref_sink(parameters);
  shell::GVariantPtr owned_parameters(parameters);
  auto connection = private_connection();
  if (!connection) return std::nullopt;
  struct Outcome {
    bool done = false;
    GVariant* reply = nullptr;
  };
  auto* outcome = new Outcome;
  g_dbus_connection_call(
      connection.get(), service.c_str(), path.c_str(), interface.c_str(), method.c_str(),
      owned_parameters.get(), nullptr, G_DBUS_CALL_FLAGS_NONE, static_cast<int>(timeout.count()),
      nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* o = static_cast<Outcome*>(data);
        o->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        o->done = true;
      },
      outcome);
  // Waits a second longer than the call's own limit, so that an unanswered call normally ends
  // through the callback with an error and the outcome is freed.
  if (!spin_until([&] { return outcome->done; }, timeout + 1s)) {
    return std::nullopt;  // leaks the outcome on purpose: the callback may still come
  }
  shell::GVariantPtr reply(outcome->reply);
  delete outcome;
  if (!reply) return std::nullopt;
  return reply;
}

// Get answers with a tuple holding one variant. Both layers are removed here, so callers see the
// value's own type, such as a string.
std::optional<shell::GVariantPtr> item_property(const TrayItemAddress& item,
                                                const std::string& name) {
  auto reply = bus_call(item.service, item.path, "org.freedesktop.DBus.Properties", "Get",
                        g_variant_new("(ss)", kItemInterface, name.c_str()));
  if (!reply) return std::nullopt;
  GVariant* boxed = nullptr;
  g_variant_get(reply->get(), "(v)", &boxed);
  return shell::GVariantPtr(boxed);
}

std::string item_string_property(const TrayItemAddress& item, const std::string& name) {
  auto value = item_property(item, name);
  if (!value) return {};
  // Menu is an object path and other properties are plain strings; g_variant_get_string accepts
  // both, but not other types, which give an empty string.
  if (!g_variant_is_of_type(value->get(), G_VARIANT_TYPE_STRING) &&
      !g_variant_is_of_type(value->get(), G_VARIANT_TYPE_OBJECT_PATH)) {
    return {};
  }
  return g_variant_get_string(value->get(), nullptr);
}

std::vector<MenuEntryOnBus> menu_layout(const std::string& service, const std::string& menu_path) {
  std::vector<MenuEntryOnBus> out;
  const gchar* no_properties[] = {nullptr};
  // Asks from the root entry (id 0) with unlimited depth (-1); an empty list of names requests all
  // properties.
  auto reply = bus_call(service, menu_path, kMenuInterface, "GetLayout",
                        g_variant_new("(ii^as)", 0, -1, no_properties));
  if (!reply) return out;
  // (u (ia{sv}av)): revision, then the root with its children as variants.
  guint revision = 0;
  gint root_id = 0;
  GVariantIter* root_properties = nullptr;
  GVariantIter* children = nullptr;
  g_variant_get(reply->get(), "(u(ia{sv}av))", &revision, &root_id, &root_properties, &children);
  shell::GVariantIterPtr root_owner(root_properties), children_owner(children);
  GVariant* child = nullptr;
  while (g_variant_iter_next(children, "v", &child)) {
    // Each "v" step hands over a new reference, released at the end of the round.
    shell::GVariantPtr child_owner(child);
    MenuEntryOnBus entry;
    GVariantIter* properties = nullptr;
    GVariantIter* grandchildren = nullptr;
    // The grandchildren are unpacked but not read, so entries of submenus are not reported.
    g_variant_get(child, "(ia{sv}av)", &entry.id, &properties, &grandchildren);
    shell::GVariantIterPtr properties_owner(properties), grandchildren_owner(grandchildren);
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    // The key is borrowed from the message, while the value is a new reference that needs an
    // owner. Properties the menu leaves out keep the defaults of MenuEntryOnBus.
    while (g_variant_iter_next(properties, "{&sv}", &key, &value)) {
      shell::GVariantPtr value_owner(value);
      std::string k = key;
      if (k == "label") entry.label = g_variant_get_string(value, nullptr);
      if (k == "type") entry.type = g_variant_get_string(value, nullptr);
      if (k == "enabled") entry.enabled = g_variant_get_boolean(value) != FALSE;
      if (k == "toggle-state") entry.toggle_state = g_variant_get_int32(value);
    }
    out.push_back(entry);
  }
  return out;
}

std::vector<MenuEntryOnBus> item_menu(const TrayItemAddress& item) {
  return menu_layout(item.service, item_string_property(item, "Menu"));
}

// Fetches the layout anew to turn the label into a current id and clicks the first match only.
// True means that the event call was answered, not that the entry's action has finished.
bool click_menu_entry(const std::string& service, const std::string& menu_path,
                      const std::string& label) {
  for (const MenuEntryOnBus& entry : menu_layout(service, menu_path)) {
    if (entry.label != label) continue;
    auto reply = bus_call(service, menu_path, kMenuInterface, "Event",
                          g_variant_new("(isvu)", entry.id, "clicked", g_variant_new_int32(0),
                                        static_cast<guint32>(g_get_monotonic_time() / 1000)));
    return reply.has_value();
  }
  return false;
}

// Reads the item's Menu property first, so one click takes three calls: the property, the layout
// and the event.
bool click_item_menu_entry(const TrayItemAddress& item, const std::string& label) {
  return click_menu_entry(item.service, item_string_property(item, "Menu"), label);
}

}  // namespace testing_support
