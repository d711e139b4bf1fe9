#include "shell/platform/desktop_theme.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "shell/platform/gobject_ptr.hpp"

namespace shell {

namespace {

// A portal that is being started on demand answers within this time.
constexpr int kPortalTimeoutMs = 2000;

// The bus DBUS_SESSION_BUS_ADDRESS names, else the socket "bus" in the runtime directory. GLib
// would otherwise start a bus of its own for the X display just to ask this question.
std::string session_bus_address() {
  if (const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS"); address != nullptr) {
    return address;
  }
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  std::string dir = runtime != nullptr && *runtime != '\0'
                        ? std::string(runtime)
                        : "/run/user/" + std::to_string(getuid());
  std::string socket = dir + "/bus";
  if (!g_file_test(socket.c_str(), G_FILE_TEST_EXISTS)) return {};
  GCharPtr escaped(g_dbus_address_escape_value(socket.c_str()));
  return std::string("unix:path=") + escaped.get();
}

struct Request {
  std::function<void(std::optional<Theme>)> done;
};

// A private connection: the shared one ends the process when the bus goes away. It is kept for
// the life of the process and never torn down during static destruction, when its worker thread
// may still be dispatching.
GObjectPtr<GDBusConnection>& connection() {
  static auto* bus = new GObjectPtr<GDBusConnection>();
  return *bus;
}

std::optional<Theme> scheme_of(GVariant* reply) {
  // Older portals wrap the value in one variant more than the interface says.
  GVariantPtr value(g_variant_get_child_value(reply, 0));
  while (value && g_variant_is_of_type(value.get(), G_VARIANT_TYPE_VARIANT)) {
    value.reset(g_variant_get_variant(value.get()));
  }
  if (!value || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE_UINT32)) return std::nullopt;
  switch (g_variant_get_uint32(value.get())) {
    case 1:
      return Theme::Dark;
    case 2:
      return Theme::Light;
    default:
      return std::nullopt;  // 0: no preference
  }
}

void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Request> request(static_cast<Request*>(data));
  GErrorSlot error;
  GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
  request->done(reply ? scheme_of(reply.get()) : std::nullopt);
}

void ask(GDBusConnection* bus, Request* request) {
  g_dbus_connection_call(bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                         "org.freedesktop.portal.Settings", "Read",
                         g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"),
                         G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, kPortalTimeoutMs, nullptr,
                         on_reply, request);
}

void on_connected(GObject*, GAsyncResult* result, gpointer data) {
  auto* request = static_cast<Request*>(data);
  GErrorSlot error;
  auto bus = GObjectPtr<GDBusConnection>::adopt(
      g_dbus_connection_new_for_address_finish(result, error.out()));
  if (!bus) {
    std::unique_ptr<Request> owned(request);
    owned->done(std::nullopt);
    return;
  }
  g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
  connection() = bus;
  ask(bus.get(), request);
}

}  // namespace

void read_desktop_colour_scheme(std::function<void(std::optional<Theme>)> done) {
  auto* request = new Request{std::move(done)};
  GObjectPtr<GDBusConnection>& bus = connection();
  if (bus && !g_dbus_connection_is_closed(bus.get())) return ask(bus.get(), request);
  bus.reset();
  std::string address = session_bus_address();
  if (address.empty()) {
    std::unique_ptr<Request> owned(request);
    owned->done(std::nullopt);
    return;
  }
  g_dbus_connection_new_for_address(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, on_connected, request);
}

Theme toolkit_theme() {
  gboolean prefer_dark = FALSE;
  char* name = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &prefer_dark,
               "gtk-theme-name", &name, nullptr);
  GCharPtr theme_name(name);
  if (prefer_dark) return Theme::Dark;
  if (theme_name) {
    GCharPtr lower(g_ascii_strdown(theme_name.get(), -1));
    std::string_view text(lower.get());
    if (text.ends_with("-dark") || text.ends_with(":dark")) return Theme::Dark;
  }
  return Theme::Light;
}

}  // namespace shell
