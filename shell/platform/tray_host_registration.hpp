// Sees to it that a tray's indicator reaches the desktop's tray host.
//
// libayatana-appindicator 0.5.92 (Debian 12) watches for the host's StatusNotifierWatcher and
// opens its own session-bus connection at the same time, both asynchronously. When the watcher's
// answer comes back first, the library makes its watcher proxy without a connection
// ("g_dbus_proxy_new: assertion 'G_IS_DBUS_CONNECTION (connection)' failed") and never registers
// the item, so the icon never shows, although the item itself is exported on the bus. That happens
// on a loaded machine, such as a desktop that is still starting when the client starts at log-in.
//
// A TrayHostRegistration watches one indicator for its first seconds: when the host is on the bus
// and the indicator still has not connected to it, it checks that the item answers at its path on
// the process's session connection, which the library shares, and registers that item with the
// host itself. A host that comes later is seen by the library, whose connection is ready by then.
#pragma once

#include <gio/gio.h>

#include <string>

#include "shell/platform/gobject_ptr.hpp"

namespace shell {

// The process's shared session connection, made before any indicator: with it in place the
// library's own connection is usually ready before any answer about the host can come. Only a
// bus known to be there is connected to, so no bus is ever started for us. Null without one.
GDBusConnection* tray_session_connection();

// The bus path an indicator with this id exports its item at.
std::string indicator_item_path(const std::string& indicator_id);

class TrayHostRegistration {
 public:
  // Main thread only. `indicator` must outlive this object.
  TrayHostRegistration(GObject* indicator, std::string item_path);
  ~TrayHostRegistration();
  TrayHostRegistration(const TrayHostRegistration&) = delete;
  TrayHostRegistration& operator=(const TrayHostRegistration&) = delete;

 private:
  static gboolean on_tick(gpointer self);
  static void on_item_answer(GObject* source, GAsyncResult* result, gpointer self);
  bool tick();
  void stop();

  GObject* indicator_;
  std::string item_path_;
  gint64 made_at_;
  GSourcePtr timer_;
  GObjectPtr<GCancellable> cancellable_;
  bool asking_ = false;
};

}  // namespace shell
