// Windows by label: creation from a window spec, operations from any thread, and the events the
// window reports to its watchers.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cmath>

#include "shell/platform/app_core.hpp"
#include "shell/platform/launcher_progress.hpp"
#include "shell/platform/webview.hpp"

namespace shell {

// Declared ahead for on_destroy(), which calls it as its last step.
void window_destroyed(const std::shared_ptr<AppCore>& core, const std::string& label);

namespace {

Error window_gone(const WindowCore& w) {
  return make_error("window " + w.label + " is closed");
}

// Runs `op` on the main thread: at once when already there, else posted in order.
Result<void> on_main(const std::shared_ptr<WindowCore>& w, std::function<void(WindowCore&)> op) {
  if (!w->alive) return window_gone(*w);
  auto app = w->app.lock();
  if (!app) return window_gone(*w);
  // Before the loop runs, an operation is queued even on the main thread. For a queued operation
  // success means that it was posted, not that it was carried out.
  if (app->on_main_thread() && app->loop_running) {
    op(*w);
    return {};
  }
  // The shared pointer in the capture keeps the record alive while the operation waits. The window
  // itself may be destroyed in the meantime, so `alive` is tested again, and the operation is then
  // dropped without a report.
  post_to_main([w, op = std::move(op)] {
    if (w->alive) op(*w);
  });
  return {};
}

// A query has to return its answer, so it cannot be posted as on_main() does; off the main thread
// it fails instead of waiting.
Result<GdkWindowState> gdk_state(const WindowCore& w, std::shared_ptr<AppCore> app) {
  if (!w.alive) return window_gone(w);
  if (!app || !app->on_main_thread()) return make_error("window state is read on the main thread");
  // The GdkWindow exists only once the widget is realised, so a window that has not been shown yet
  // may give an error here rather than "not minimised".
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.window));
  if (gdk == nullptr) return make_error("window " + w.label + " is not realised");
  return gdk_window_get_state(gdk);
}

// Turns the raw reference from a GTK signal into a shared handle by looking the label up in the
// map; an event for a window that is not in the map is dropped. The mutex is released before the
// listeners run, so a listener may itself do things that take it. `self` also keeps the record
// alive through the calls.
void notify(WindowCore& w, const WindowEvent& event) {
  auto app = w.app.lock();
  if (!app) return;
  std::shared_ptr<WindowCore> self;
  {
    std::lock_guard lock(app->windows_mutex);
    auto it = app->windows.find(w.label);
    if (it != app->windows.end()) self = it->second;
  }
  if (!self) return;
  Window handle(self);
  // Listeners may add listeners; iterate over a copy.
  auto listeners = w.listeners;
  for (auto& listener : listeners) listener(handle, event);
}

// Listeners are told of the close but have no return value with which to stop it. GTK's default
// handling then destroys the window, which leads to on_destroy().
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  notify(*static_cast<WindowCore*>(data), {WindowEvent::Kind::CloseRequested});
  return FALSE;  // let the window close
}

// One configure event can carry a move, a resize, both or neither, so each pair is compared with
// the last one seen. A window dragged from (10,10) to (10,50) at 800x600 reports Moved only. The
// new values are stored before notify(), so whatever a listener sets off is compared with the
// current ones.
gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
  auto& w = *static_cast<WindowCore*>(data);
  if (event->x != w.last_x || event->y != w.last_y) {
    w.last_x = event->x;
    w.last_y = event->y;
    WindowEvent moved{WindowEvent::Kind::Moved};
    moved.x = event->x;
    moved.y = event->y;
    notify(w, moved);
  }
  if (event->width != w.last_width || event->height != w.last_height) {
    w.last_width = event->width;
    w.last_height = event->height;
    WindowEvent resized{WindowEvent::Kind::Resized};
    resized.width = event->width;
    resized.height = event->height;
    notify(w, resized);
  }
  return FALSE;
}

// Minimising does not always produce a configure event, but window watchers rely on a resize
// report when the window's state changes (a minimised window counts as resized), so the state
// change reports one too.
gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto& w = *static_cast<WindowCore*>(data);
  constexpr auto kSizeStates = static_cast<GdkWindowState>(
      GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN);
  // The mask holds the states that changed, so leaving a state reports as well as entering it. The
  // size is the last one a configure event brought: an 800x600 window that is minimised reports
  // 800x600 again.
  if ((event->changed_mask & kSizeStates) != 0) {
    WindowEvent resized{WindowEvent::Kind::Resized};
    resized.width = w.last_width;
    resized.height = w.last_height;
    notify(w, resized);
  }
  return FALSE;
}

// Connected to both focus-in and focus-out; `event->in` tells them apart.
gboolean on_focus_change(GtkWidget*, GdkEventFocus* event, gpointer data) {
  WindowEvent focused{WindowEvent::Kind::Focused};
  focused.focused = event->in != 0;
  notify(*static_cast<WindowCore*>(data), focused);
  return FALSE;
}

// The order matters. Listeners hear of the end first, while the record is still in the map and
// still alive. Clearing `alive` then turns queued operations into no-ops, and clearing the
// listeners releases whatever they captured, including handles on this window. window_destroyed()
// comes last, since the map's handle may be what keeps the record alive.
void on_destroy(GtkWidget*, gpointer data) {
  auto& w = *static_cast<WindowCore*>(data);
  notify(w, {WindowEvent::Kind::Destroyed});
  w.alive = false;
  w.window = nullptr;
  w.webview = nullptr;
  w.listeners.clear();
  if (auto app = w.app.lock()) window_destroyed(app, w.label);
}

void apply_icon(GtkWindow* window, const std::optional<IconImage>& icon) {
  // A buffer too short for its stated size would be read past its end, so such an icon is skipped
  // and the window keeps the default. A 32x32 icon needs at least 4096 bytes; extra bytes are
  // ignored.
  if (!icon || icon->rgba.size() < std::size_t{icon->width} * icon->height * 4) return;
  // The pixels stay in read-only data; the pixbuf only points at them.
  auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_data(
      icon->rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon->width),
      static_cast<int>(icon->height), static_cast<int>(icon->width * 4), nullptr, nullptr));
  gtk_window_set_icon(window, pixbuf.get());
}

void apply_background(GtkWindow* window, const Rgba& c) {
  auto css = GObjectPtr<GtkCssProvider>::adopt(gtk_css_provider_new());
  char text[96];
  std::snprintf(text, sizeof text, "window { background-color: rgba(%u,%u,%u,%.3f); }", c.r, c.g,
                c.b, c.a / 255.0);
  gtk_css_provider_load_from_data(css.get(), text, -1, nullptr);
  // The provider is added to this window's own style context, so other windows keep their
  // background. The context takes its own reference, which lets the local one go on return.
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)),
                                 GTK_STYLE_PROVIDER(css.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// Rounds to the nearest pixel where a plain cast would cut off the fraction: 799.6 becomes 800,
// not 799.
int logical(double v) {
  return static_cast<int>(std::lround(v));
}

}  // namespace

// --- Window handle ------------------------------------------------------------------------------

const std::string& Window::label() const {
  return core_->label;
}

namespace {

// GTK maps a window that was hidden while minimised as minimised again, which a watcher that
// hides minimised windows would hide at once. Shown (or brought forward) means visible: drop that
// memory first.
void forget_hidden_minimised_state(WindowCore& w) {
  if (!gtk_widget_get_mapped(GTK_WIDGET(w.window))) gtk_window_deiconify(w.window);
}

}  // namespace

Result<void> Window::show() const {
  return on_main(core_, [](WindowCore& w) {
    forget_hidden_minimised_state(w);
    gtk_widget_show(GTK_WIDGET(w.window));
  });
}
Result<void> Window::hide() const {
  return on_main(core_, [](WindowCore& w) { gtk_widget_hide(GTK_WIDGET(w.window)); });
}
Result<void> Window::unminimize() const {
  return on_main(core_, [](WindowCore& w) { gtk_window_deiconify(w.window); });
}
Result<void> Window::focus() const {
  return on_main(core_, [](WindowCore& w) {
    forget_hidden_minimised_state(w);
    // The call may come from any thread and has no input event to take a timestamp from, hence
    // GDK_CURRENT_TIME. Presenting also shows a hidden window; the grab after it sends key presses
    // to the page.
    gtk_window_present_with_time(w.window, GDK_CURRENT_TIME);
    if (w.webview != nullptr) gtk_widget_grab_focus(GTK_WIDGET(w.webview));
  });
}
Result<void> Window::set_fullscreen(bool on) const {
  return on_main(core_, [on](WindowCore& w) {
    on ? gtk_window_fullscreen(w.window) : gtk_window_unfullscreen(w.window);
  });
}
Result<void> Window::set_always_on_top(bool on) const {
  return on_main(core_, [on](WindowCore& w) { gtk_window_set_keep_above(w.window, on); });
}
Result<void> Window::maximize() const {
  return on_main(core_, [](WindowCore& w) { gtk_window_maximize(w.window); });
}
Result<void> Window::unmaximize() const {
  return on_main(core_, [](WindowCore& w) { gtk_window_unmaximize(w.window); });
}
Result<void> Window::minimize() const {
  return on_main(core_, [](WindowCore& w) { gtk_window_iconify(w.window); });
}
Result<void> Window::set_title(std::string title) const {
  return on_main(core_, [title = std::move(title)](WindowCore& w) {
    gtk_window_set_title(w.window, title.c_str());
  });
}
Result<void> Window::set_zoom(double factor) const {
  return on_main(core_, [factor](WindowCore& w) {
    if (w.webview != nullptr) webkit_web_view_set_zoom_level(w.webview, factor);
  });
}
// No callback is passed, so the script's value and any exception it throws are discarded; the
// result only says whether the window could take the request.
Result<void> Window::eval(std::string script) const {
  return on_main(core_, [script = std::move(script)](WindowCore& w) {
    if (w.webview == nullptr) return;
    webkit_web_view_evaluate_javascript(w.webview, script.c_str(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  });
}
// Progress belongs to the launcher entry named after the product, not to the window, so all
// windows of the application write to the same entry. It therefore bypasses on_main(): the update
// is posted even from the main thread, and still runs if the window closes first.
Result<void> Window::set_progress(ProgressState state) const {
  auto app = core_->app.lock();
  if (!app || !core_->alive) return window_gone(*core_);
  std::string desktop_id = app->definition.product.name + ".desktop";
  post_to_main([desktop_id, state] { update_launcher_progress(desktop_id, state); });
  return {};
}
Result<bool> Window::is_minimized() const {
  auto state = gdk_state(*core_, core_->app.lock());
  if (!state) return state.error();
  return (state.value() & GDK_WINDOW_STATE_ICONIFIED) != 0;
}
Result<bool> Window::is_maximized() const {
  auto state = gdk_state(*core_, core_->app.lock());
  if (!state) return state.error();
  return (state.value() & GDK_WINDOW_STATE_MAXIMIZED) != 0;
}
Result<bool> Window::is_fullscreen() const {
  auto state = gdk_state(*core_, core_->app.lock());
  if (!state) return state.error();
  return (state.value() & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

// The list is changed on the main thread only, where GTK's signals also read it, so it needs no
// lock. A listener added before the loop runs is queued and misses events until then; one for a
// closed window is dropped silently.
void Window::on_window_event(
    std::function<void(const Window&, const WindowEvent&)> listener) const {
  (void)on_main(core_, [listener = std::move(listener)](WindowCore& w) mutable {
    w.listeners.push_back(std::move(listener));
  });
}

// --- Creation ----------------------------------------------------------------------------------

Result<std::shared_ptr<WindowCore>> create_window(const std::shared_ptr<AppCore>& app,
                                                  const WindowSpec& spec) {
  {
    // Checked before any widget exists, so a duplicate label leaves nothing to undo. The lock ends
    // here because later steps, and notify() when a signal fires, take the same mutex.
    std::lock_guard lock(app->windows_mutex);
    if (app->windows.count(spec.label) != 0) {
      return make_error("a window labelled " + spec.label + " already exists");
    }
  }
  auto w = std::make_shared<WindowCore>();
  w->label = spec.label;
  w->app = app;

  // This is a setting of the whole process: the last window created with an explicit theme decides
  // for all of them, and any other value leaves it alone.
  if (spec.theme == Theme::Dark || spec.theme == Theme::Light) {
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme",
                 spec.theme == Theme::Dark ? TRUE : FALSE, nullptr);
  }

  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  auto* window = GTK_WINDOW(widget);
  w->window = window;
  gtk_window_set_title(window, spec.title.c_str());
  gtk_window_set_default_size(window, logical(spec.width), logical(spec.height));
  GdkGeometry hints{};
  int hint_mask = 0;
  // Giving one side is enough. A missing minimum becomes 0, and a missing maximum becomes 32767,
  // because a 0 there would act as a limit. The mask tells GTK which pairs to read.
  if (spec.min_width || spec.min_height) {
    hints.min_width = logical(spec.min_width.value_or(0));
    hints.min_height = logical(spec.min_height.value_or(0));
    hint_mask |= GDK_HINT_MIN_SIZE;
  }
  if (spec.max_width || spec.max_height) {
    hints.max_width = logical(spec.max_width.value_or(G_MAXINT16));
    hints.max_height = logical(spec.max_height.value_or(G_MAXINT16));
    hint_mask |= GDK_HINT_MAX_SIZE;
  }
  if (hint_mask != 0) {
    gtk_window_set_geometry_hints(window, nullptr, &hints, static_cast<GdkWindowHints>(hint_mask));
  }
  gtk_window_set_resizable(window, spec.resizable);
  gtk_window_set_decorated(window, spec.decorations);
  gtk_window_set_deletable(window, spec.closable);
  gtk_window_set_keep_above(window, spec.always_on_top);
  gtk_window_set_keep_below(window, spec.always_on_bottom);
  gtk_window_set_skip_taskbar_hint(window, spec.skip_taskbar);
  gtk_window_set_accept_focus(window, spec.focusable);
  gtk_window_set_focus_on_map(window, spec.focus);
  if (spec.visible_on_all_workspaces) gtk_window_stick(window);
  // A position needs both coordinates and wins over centring; with only one given it is ignored
  // and `centred` decides.
  if (spec.x && spec.y) {
    gtk_window_move(window, logical(*spec.x), logical(*spec.y));
  } else if (spec.centred) {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  }
  apply_icon(window, app->definition.default_window_icon);
  if (spec.background) apply_background(window, *spec.background);

  GObjectPtr<WebKitWebView> early;
  // A view that start_web_content() made ahead is taken over and its entry erased, so a later
  // window with the same label gets a fresh view.
  if (auto it = app->early_webviews.find(spec.label); it != app->early_webviews.end()) {
    early = std::move(it->second);
    app->early_webviews.erase(it);
    w->webview = early.get();
  } else {
    auto webview = create_webview(app, spec);
    if (!webview) {
      // No signal is connected and the map has no entry yet, so destroying the widget runs none of
      // the handlers above.
      gtk_widget_destroy(widget);
      return webview.error();
    }
    w->webview = webview.value();
  }
  // The web view fills the window below the menu bar that a page may put there; the box holds
  // the view from here on.
  GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_end(GTK_BOX(content), GTK_WIDGET(w->webview), TRUE, TRUE, 0);
  // Noted before `early` is emptied: an early view is already loading its page, and a second load
  // would start it over.
  const bool loading = static_cast<bool>(early);
  early.reset();
  gtk_container_add(GTK_CONTAINER(window), content);
  gtk_widget_show(content);

  // The window record lives as long as any handle; GTK signals see it through the raw pointer,
  // which stays valid because the map holds a handle until "destroy".
  WindowCore* raw = w.get();
  g_signal_connect(widget, "delete-event", G_CALLBACK(on_delete), raw);
  g_signal_connect(widget, "configure-event", G_CALLBACK(on_configure), raw);
  g_signal_connect(widget, "window-state-event", G_CALLBACK(on_window_state), raw);
  g_signal_connect(widget, "focus-in-event", G_CALLBACK(on_focus_change), raw);
  g_signal_connect(widget, "focus-out-event", G_CALLBACK(on_focus_change), raw);
  g_signal_connect(widget, "destroy", G_CALLBACK(on_destroy), raw);

  {
    // From here notify() can find the window. The entry has to exist before the plugins run, or
    // events they set off would be lost.
    std::lock_guard lock(app->windows_mutex);
    app->windows.emplace(spec.label, w);
  }

  if (!loading) load_page(*app, w->webview, page_url_for(spec.url));
  gtk_widget_show(GTK_WIDGET(w->webview));
  // Asked for before the window is shown, so that it appears in this state instead of changing
  // after it is visible.
  if (spec.maximized) gtk_window_maximize(window);
  if (spec.fullscreen) gtk_window_fullscreen(window);

  App handle(app);
  Window window_handle(w);
  // Plugins see the window before it is shown and can still add listeners or change it. One of
  // them may also close it, hence the `alive` test before `widget` is used again.
  for (auto& plugin : app->plugins) plugin->window_created(handle, window_handle);
  if (spec.visible && w->alive) gtk_widget_show(widget);
  return w;
}

// Gives the pages a head start: their views are made and loading before the windows exist, and
// create_window() collects them by label. It is only useful before those windows are created.
// Labels that already have a waiting view are skipped, so a repeated call does not load them
// twice.
void start_web_content(const std::shared_ptr<AppCore>& app) {
  ensure_web_context(app);
  for (const WindowSpec& spec : app->definition.windows) {
    if (!spec.create || app->early_webviews.count(spec.label) != 0) continue;
    // A view that cannot be made now is made, and its error reported, with its window.
    auto webview = create_webview(app, spec);
    if (!webview) continue;
    auto held = GObjectPtr<WebKitWebView>::adopt(webview.value());
    load_page(*app, held.get(), page_url_for(spec.url));
    app->early_webviews.emplace(spec.label, std::move(held));
  }
}

// Anything containing "://" is taken as a full address; the rest becomes a path of the local
// origin. "settings.html" turns into "/settings.html" and an empty string into "/". An address
// without "://", such as "about:blank", is also treated as a local path.
std::string page_url_for(const std::string& url) {
  if (url.find("://") != std::string::npos) return url;
  std::string path = url;
  if (path.empty() || path[0] != '/') path.insert(path.begin(), '/');
  return std::string(kLocalOrigin) + path;
}

}  // namespace shell
