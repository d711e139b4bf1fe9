/*
 * Restores each tracked window from a table loaded at start-up and folds its later changes back
 * into that table. The table must be loaded before the first window is created, or that window's
 * present geometry would be recorded instead of its saved one. A new window either has a plan
 * carried out on it or is captured as it stands, and only then are its events followed. Events
 * change the table in memory; the file is written once, at exit.
 */
#include "shell/services/window_state/window_state_service.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "shell/core/xdg_dirs.hpp"
#include "shell/platform/app_core.hpp"

namespace shell {

namespace {

// GTK works in logical pixels; the file keeps physical ones.
int scale_of(GtkWindow* w) {
  // At least 1, because carry_out divides by it.
  return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(w)));
}

// Each monitor's own scale multiplies both its origin and its size, giving the units that the
// saved positions use: 1920x1080 at x 1920 with scale 2 becomes 3840x2160 at x 3840.
std::vector<MonitorRect> monitors_of(GtkWindow* window) {
  std::vector<MonitorRect> out;
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle r;
    gdk_monitor_get_geometry(monitor, &r);
    int s = std::max(1, gdk_monitor_get_scale_factor(monitor));
    out.push_back({r.x * s, r.y * s, static_cast<std::uint32_t>(r.width * s),
                   static_cast<std::uint32_t>(r.height * s)});
  }
  return out;
}

WindowSnapshot snapshot_of(GtkWindow* window) {
  WindowSnapshot snap;
  int s = scale_of(window);
  int w = 0, h = 0, x = 0, y = 0;
  gtk_window_get_size(window, &w, &h);
  gtk_window_get_position(window, &x, &y);
  // Clamped before the cast, since a negative size would wrap to a huge unsigned one. Positions
  // stay signed.
  snap.width = static_cast<std::uint32_t>(std::max(0, w * s));
  snap.height = static_cast<std::uint32_t>(std::max(0, h * s));
  snap.x = x * s;
  snap.y = y * s;
  // The GdkWindow exists only once the widget is realised; until then the three state flags keep
  // the snapshot's defaults.
  if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window))) {
    GdkWindowState state = gdk_window_get_state(gdk);
    snap.minimized = (state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    snap.maximized = (state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    snap.fullscreen = (state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  }
  snap.decorated = gtk_window_get_decorated(window);
  snap.visible = gtk_widget_get_visible(GTK_WIDGET(window));
  return snap;
}

// An empty optional leaves that property as it is. Size and position come before maximising, so
// that the window has a normal geometry to return to, and visibility comes last, so that a hidden
// window is first shown in its restored state.
void carry_out(GtkWindow* window, const WindowStatePlan& plan) {
  int s = scale_of(window);
  if (plan.decorated) gtk_window_set_decorated(window, *plan.decorated);
  if (plan.position) {
    // Clears any placement policy, such as centring, that could override the move.
    gtk_window_set_position(window, GTK_WIN_POS_NONE);
    gtk_window_move(window, plan.position->x / s, plan.position->y / s);
  }
  if (plan.size) {
    // Whole-number division drops a remainder: 1601 physical pixels at scale 2 become 800 logical
    // ones.
    int w = static_cast<int>(plan.size->width) / s, h = static_cast<int>(plan.size->height) / s;
    // Before the window is mapped only the default size decides its first size.
    gtk_window_set_default_size(window, w, h);
    gtk_window_resize(window, w, h);
  }
  if (plan.maximize) gtk_window_maximize(window);
  if (plan.fullscreen) {
    *plan.fullscreen ? gtk_window_fullscreen(window) : gtk_window_unfullscreen(window);
  }
  if (plan.visible) gtk_widget_set_visible(GTK_WIDGET(window), *plan.visible);
}

}  // namespace

Result<void> WindowStateService::initialise(const App& app, const nlohmann::json*) {
  // Without a configuration directory there is nothing to restore and nowhere to save; the
  // windows still open as the definition says.
  if (auto dir = app_config_dir(app.definition().product.identifier)) {
    file_ = dir.value() / options_.filename;
    table_ = read_window_state_file(*file_);
  }
  return {};
}

// Labels must match exactly. Denied windows are never subscribed, so on_event need not ask again,
// but exiting walks all the windows and must.
bool WindowStateService::tracked(const std::string& label) const {
  return std::find(options_.denylist.begin(), options_.denylist.end(), label) ==
         options_.denylist.end();
}

void WindowStateService::window_created(const App&, const Window& window) {
  const std::string& label = window.label();
  if (!tracked(label)) return;
  GtkWindow* gtk = window.core()->window;
  bool skip = std::find(options_.skip_initial_state.begin(), options_.skip_initial_state.end(),
                        label) != options_.skip_initial_state.end();
  auto entry = usable_entry(table_, label);
  if (entry && !skip) {
    carry_out(gtk, plan_window_state(*entry, options_.flags, monitors_of(gtk)));
  } else {
    // Also taken for a skipped label that has a saved entry: the old entry goes into capture along
    // with the window's present state.
    table_[label] = capture(table_[label], snapshot_of(gtk), options_.flags);
  }
  // A maximised or full-screen entry holds that window's position in x/y, and its normal one in
  // prev_x/prev_y.
  const WindowStateEntry& recorded = table_[label];
  recorded_normal_[label] = !recorded.maximized && !recorded.fullscreen;
  // The callback holds this service by pointer, so the service must outlive the window's events.
  window.on_window_event([this](const Window& w, const WindowEvent& event) { on_event(w, event); });
}

void WindowStateService::on_event(const Window& window, const WindowEvent& event) {
  GtkWindow* gtk = window.core()->window;
  if (gtk == nullptr) return;
  WindowSnapshot snap = snapshot_of(gtk);
  WindowStateEntry& entry = table_[window.label()];
  switch (event.kind) {
    // A window closed before the exit is no longer captured there, so this is its last full
    // capture.
    case WindowEvent::Kind::CloseRequested:
      entry = capture(entry, snap, options_.flags);
      break;
    case WindowEvent::Kind::Moved: {
      bool& recorded_normal = recorded_normal_[window.label()];
      bool normal = !snap.maximized && !snap.fullscreen;
      WindowStateEntry moved =
          on_moved(entry, snap.x, snap.y, snap.minimized, !normal, recorded_normal);
      // The flag describes the stored x/y, not the window, so it changes only when on_moved
      // changed one of them. Compare before entry is overwritten, or the two would always be
      // equal.
      if (moved.x != entry.x || moved.y != entry.y) recorded_normal = normal;
      entry = moved;
      break;
    }
    case WindowEvent::Kind::Resized:
      entry = on_resized(entry, snap.width, snap.height, snap.minimized, snap.maximized,
                         snap.fullscreen);
      break;
    default:
      break;
  }
}

// Windows still open get a last capture; entries of windows already gone are written as their
// events left them.
void WindowStateService::exiting(const App& app) {
  for (const Window& window : app.windows()) {
    if (!tracked(window.label()) || window.core()->window == nullptr) continue;
    table_[window.label()] =
        capture(table_[window.label()], snapshot_of(window.core()->window), options_.flags);
  }
  // A failed write must not stop the exit.
  if (file_) (void)write_window_state_file(*file_, table_);
}

}  // namespace shell
