#include "shell/platform/session_bus_address.hpp"

#include <gio/gio.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "shell/platform/gobject_ptr.hpp"

namespace shell {

namespace {

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    std::size_t end = text.find(separator);
    parts.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return parts;
    text.remove_prefix(end + 1);
  }
}

std::optional<std::string> runtime_dir_bus() {
  std::string runtime;
  if (const char* dir = g_getenv("XDG_RUNTIME_DIR"); dir != nullptr && *dir != '\0') {
    runtime = dir;
  } else {
    runtime = "/run/user/" + std::to_string(getuid());
  }
  std::string socket = runtime + "/bus";
  GCharPtr escaped(g_dbus_address_escape_value(socket.c_str()));
  return reachable_bus_entry(std::string("unix:path=") + escaped.get());
}

}  // namespace

std::optional<std::string> reachable_bus_entry(const std::string& address) {
  // Entries are separated by ";", which a value can only carry escaped. GLib splits them the
  // same way, passes over those that do not parse and takes the first that connects.
  for (std::string_view part : split(address, ';')) {
    std::string entry(part);
    if (entry.starts_with("autolaunch:")) continue;
    if (!g_dbus_is_supported_address(entry.c_str(), nullptr)) continue;
    GObjectPtr<GIOStream> stream = GObjectPtr<GIOStream>::adopt(
        g_dbus_address_get_stream_sync(entry.c_str(), nullptr, nullptr, nullptr));
    if (!stream) continue;
    g_io_stream_close(stream.get(), nullptr, nullptr);
    return entry;
  }
  return std::nullopt;
}

std::optional<std::string> sandbox_bus_address(const std::string& entry) {
  if (!entry.starts_with("unix:") || entry.find("path=") == std::string::npos) return entry;
  // A connectable unix entry that names a path has the key "path" and at most a "guid" beside it
  // (GLib refuses any other key); both are rebuilt with escapes only where the syntax needs them.
  std::string path, guid;
  for (std::string_view pair : split(std::string_view(entry).substr(5), ',')) {
    std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    std::string value(pair.substr(equals + 1));
    GCharPtr decoded(g_uri_unescape_string(value.c_str(), nullptr));
    if (!decoded) return std::nullopt;
    std::string_view key = pair.substr(0, equals);
    if (key == "path") {
      path = decoded.get();
    } else if (key == "guid") {
      guid = decoded.get();
    } else {
      return std::nullopt;
    }
  }
  GCharPtr escaped(g_dbus_address_escape_value(path.c_str()));
  if (std::string_view(escaped.get()).find('%') != std::string_view::npos) return std::nullopt;
  std::string address = std::string("unix:path=") + escaped.get();
  if (!guid.empty()) {
    GCharPtr escaped_guid(g_dbus_address_escape_value(guid.c_str()));
    address += std::string(",guid=") + escaped_guid.get();
  }
  return address;
}

const std::optional<std::string>& session_bus_address() {
  static const std::optional<std::string> bus = [] {
    const char* variable = "DBUS_SESSION_BUS_ADDRESS";
    const char* address = g_getenv(variable);
    if (address == nullptr) return runtime_dir_bus();
    std::optional<std::string> entry = reachable_bus_entry(address);
    std::optional<std::string> for_sandbox = entry ? sandbox_bus_address(*entry) : std::nullopt;
    if (for_sandbox) {
      g_setenv(variable, for_sandbox->c_str(), TRUE);
    } else {
      g_unsetenv(variable);
    }
    return entry;
  }();
  return bus;
}

}  // namespace shell
