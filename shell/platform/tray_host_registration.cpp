#include "shell/platform/tray_host_registration.hpp"

#include <gio/gio.h>

#include <utility>

namespace shell {

namespace {

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";

// How long the library gets to connect by itself once both it and the host are there, how often
// the indicator is looked at, and for how long after it was made.
constexpr gint64 kGraceUs = 1'000'000;
constexpr guint kTickMs = 250;
constexpr gint64 kWatchUs = 15'000'000;

// When the host's watcher was last seen appearing on the bus (monotonic µs); 0 while it is absent.
// Main thread only.
gint64 host_seen_since = 0;

void watch_host(GDBusConnection* connection) {
  static const guint watch = g_bus_watch_name_on_connection(
      connection, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
      [](GDBusConnection*, const char*, const char*, gpointer) {
        host_seen_since = g_get_monotonic_time();
      },
      [](GDBusConnection*, const char*, gpointer) { host_seen_since = 0; }, nullptr, nullptr);
  (void)watch;
}

bool indicator_connected(GObject* indicator) {
  gboolean connected = FALSE;
  g_object_get(indicator, "connected", &connected, nullptr);
  return connected != FALSE;
}

}  // namespace

GDBusConnection* tray_session_connection() {
  static const GObjectPtr<GDBusConnection> held = [] {
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* runtime = g_getenv("XDG_RUNTIME_DIR");
    bool known = address != nullptr && *address != '\0';
    if (!known && runtime != nullptr && *runtime != '\0') {
      std::string socket = std::string(runtime) + "/bus";
      known = g_file_test(socket.c_str(), G_FILE_TEST_EXISTS);
    }
    if (!known) return GObjectPtr<GDBusConnection>();
    return GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  }();
  return held.get();
}

std::string indicator_item_path(const std::string& indicator_id) {
  // Both indicator libraries put the item under one folder, the id made of letters, digits and _.
  std::string path = "/org/ayatana/NotificationItem/";
  for (char c : indicator_id) path += g_ascii_isalnum(c) ? c : '_';
  return path;
}

TrayHostRegistration::TrayHostRegistration(GObject* indicator, std::string item_path)
    : indicator_(indicator),
      item_path_(std::move(item_path)),
      made_at_(g_get_monotonic_time()),
      cancellable_(GObjectPtr<GCancellable>::adopt(g_cancellable_new())) {
  GDBusConnection* connection = tray_session_connection();
  if (connection == nullptr) return;
  watch_host(connection);
  timer_.reset(g_timeout_source_new(kTickMs));
  g_source_set_callback(timer_.get(), &TrayHostRegistration::on_tick, this, nullptr);
  g_source_attach(timer_.get(), g_main_context_default());
}

TrayHostRegistration::~TrayHostRegistration() {
  // An answer still on its way finds the call cancelled and leaves this object alone.
  g_cancellable_cancel(cancellable_.get());
  stop();
}

void TrayHostRegistration::stop() {
  if (timer_) g_source_destroy(timer_.get());
  timer_.reset();
}

gboolean TrayHostRegistration::on_tick(gpointer self) {
  return static_cast<TrayHostRegistration*>(self)->tick() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

bool TrayHostRegistration::tick() {
  gint64 now = g_get_monotonic_time();
  if (indicator_connected(indicator_) || now - made_at_ > kWatchUs) {
    timer_.reset();
    return false;
  }
  if (asking_ || host_seen_since == 0) return true;
  if (now - host_seen_since < kGraceUs || now - made_at_ < kGraceUs) return true;
  // The library exports its item once its connection is ready; until then there is nothing for
  // the host to show.
  asking_ = true;
  g_dbus_connection_call(
      tray_session_connection(), g_dbus_connection_get_unique_name(tray_session_connection()),
      item_path_.c_str(), "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", kItemInterface, "Id"), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
      -1, cancellable_.get(), &TrayHostRegistration::on_item_answer, this);
  return true;
}

void TrayHostRegistration::on_item_answer(GObject* source, GAsyncResult* result, gpointer data) {
  GErrorSlot error;
  GVariantPtr answer(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
  if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  auto* self = static_cast<TrayHostRegistration*>(data);
  self->asking_ = false;
  if (!answer || !self->timer_ || indicator_connected(self->indicator_)) return;
  g_dbus_connection_call(tray_session_connection(), kWatcherName, kWatcherPath, kWatcherName,
                         "RegisterStatusNotifierItem",
                         g_variant_new("(s)", self->item_path_.c_str()), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
  self->stop();
}

}  // namespace shell
