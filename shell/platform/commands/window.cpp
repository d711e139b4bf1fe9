// "window": what a page may ask about its window and the window operations it may request.
// Positions and sizes are physical pixels (the toolkit's logical pixels times the window's scale
// factor), as the saved window state keeps them.
#include <gtk/gtk.h>

#include <algorithm>

#include "shell/platform/app_core.hpp"
#include "shell/platform/commands/addressed_window.hpp"
#include "shell/platform/commands/command_groups.hpp"
#include "shell/platform/desktop_theme.hpp"
#include "shell/platform/gobject_ptr.hpp"
#include "shell/platform/monitors.hpp"

namespace shell {

namespace {

using WindowQuery = std::function<Result<nlohmann::json>(const Window&, const CommandArgs&)>;

// A command that acts on one window: the window is looked up and checked before `query` runs.
std::pair<std::string, GroupCommand> on_window(std::string name, WindowQuery query) {
  GroupCommand command = [name, query = std::move(query)](const App& app, CommandCall& call) {
    CommandArgs args(call, name);
    auto window = addressed_window(app, call, args);
    if (!window) return reject_command(call, window.error().message);
    answer(call, query(window.value(), args));
  };
  return {std::move(name), std::move(command)};
}

int scale_of(const Window& window) {
  return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window.core()->window)));
}

nlohmann::json position_json(int x, int y) {
  return {{"x", x}, {"y", y}};
}
nlohmann::json size_json(int width, int height) {
  return {{"width", width}, {"height", height}};
}

// A flag read from the toolkit's view of the window state, which follows _NET_WM_STATE.
WindowQuery state_flag(GdkWindowState flag) {
  return [flag](const Window& window, const CommandArgs&) -> Result<nlohmann::json> {
    auto gdk = realised_window(window);
    if (!gdk) return gdk.error();
    return nlohmann::json((gdk_window_get_state(gdk.value()) & flag) != 0);
  };
}

// Whether the window manager lists the state atom in the window's _NET_WM_STATE. Before it has
// taken the window on (or without one) the toolkit's own record of the request stands in.
WindowQuery wm_state_flag(const char* atom, GdkWindowState fallback) {
  return [atom, fallback](const Window& window, const CommandArgs&) -> Result<nlohmann::json> {
    auto gdk = realised_window(window);
    if (!gdk) return gdk.error();
    GdkAtom type = nullptr;
    gint format = 0, length = 0;
    guchar* data = nullptr;
    if (!gdk_property_get(gdk.value(), gdk_atom_intern_static_string("_NET_WM_STATE"),
                          gdk_atom_intern_static_string("ATOM"), 0, G_MAXLONG, FALSE, &type,
                          &format, &length, &data)) {
      return nlohmann::json((gdk_window_get_state(gdk.value()) & fallback) != 0);
    }
    GCharPtr owned(reinterpret_cast<char*>(data));
    GdkAtom wanted = gdk_atom_intern(atom, FALSE);
    const auto* atoms = reinterpret_cast<const GdkAtom*>(data);
    std::size_t count = static_cast<std::size_t>(length) / sizeof(GdkAtom);
    return nlohmann::json(std::find(atoms, atoms + count, wanted) != atoms + count);
  };
}

WindowQuery gtk_flag(gboolean (*read)(GtkWindow*)) {
  return [read](const Window& window, const CommandArgs&) -> Result<nlohmann::json> {
    if (auto gdk = realised_window(window); !gdk) return gdk.error();
    return nlohmann::json(read(window.core()->window) != FALSE);
  };
}

// The client area's place on the screen.
Result<nlohmann::json> inner_position(const Window& window, const CommandArgs&) {
  auto gdk = realised_window(window);
  if (!gdk) return gdk.error();
  int x = 0, y = 0, s = scale_of(window);
  gdk_window_get_origin(gdk.value(), &x, &y);
  return position_json(x * s, y * s);
}

Result<nlohmann::json> inner_size(const Window& window, const CommandArgs&) {
  if (auto gdk = realised_window(window); !gdk) return gdk.error();
  int width = 0, height = 0, s = scale_of(window);
  gtk_window_get_size(window.core()->window, &width, &height);
  return size_json(width * s, height * s);
}

// The window with the window manager's frame around it.
Result<GdkRectangle> frame_of(const Window& window) {
  auto gdk = realised_window(window);
  if (!gdk) return gdk.error();
  GdkRectangle frame;
  gdk_window_get_frame_extents(gdk.value(), &frame);
  int s = scale_of(window);
  return GdkRectangle{frame.x * s, frame.y * s, frame.width * s, frame.height * s};
}

Result<nlohmann::json> outer_position(const Window& window, const CommandArgs&) {
  auto frame = frame_of(window);
  if (!frame) return frame.error();
  return position_json(frame.value().x, frame.value().y);
}

Result<nlohmann::json> outer_size(const Window& window, const CommandArgs&) {
  auto frame = frame_of(window);
  if (!frame) return frame.error();
  return size_json(frame.value().width, frame.value().height);
}

GdkDevice* pointer_of(GdkWindow* gdk) {
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdk));
  return seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
}

Result<nlohmann::json> cursor_position(const Window& window, const CommandArgs&) {
  auto gdk = realised_window(window);
  if (!gdk) return gdk.error();
  GdkDevice* pointer = pointer_of(gdk.value());
  if (pointer == nullptr) return make_error("the display has no pointer");
  int x = 0, y = 0, s = scale_of(window);
  gdk_device_get_position(pointer, nullptr, &x, &y);
  return position_json(x * s, y * s);
}

Result<nlohmann::json> monitor_query(const Window& window,
                                     nlohmann::json (*read)(GdkDisplay*, GdkWindow*)) {
  auto gdk = realised_window(window);
  if (!gdk) return gdk.error();
  return read(gdk_window_get_display(gdk.value()), gdk.value());
}

Result<nlohmann::json> monitor_from_point(const Window& window, const CommandArgs& args) {
  auto gdk = realised_window(window);
  if (!gdk) return gdk.error();
  auto x = args.number("x");
  if (!x) return x.error();
  auto y = args.number("y");
  if (!y) return y.error();
  return monitor_at_physical_point(gdk_window_get_display(gdk.value()), x.value(), y.value());
}

// A page's own title bar starts a move on a primary-button press; the window manager then moves
// the window with the pointer until the button is released. Without the button held there is no
// press to follow, and a move would hold the pointer until the next click.
Result<nlohmann::json> start_dragging(const Window& window, const CommandArgs&) {
  auto gdk = realised_window(window);
  if (!gdk) return gdk.error();
  GdkDevice* pointer = pointer_of(gdk.value());
  if (pointer == nullptr) return make_error("the display has no pointer");
  GdkWindow* root = gdk_screen_get_root_window(gdk_window_get_screen(gdk.value()));
  GdkModifierType mask{};
  gdk_device_get_state(pointer, root, nullptr, &mask);
  if ((mask & GDK_BUTTON1_MASK) == 0) {
    return make_error("start_dragging needs the primary mouse button held down");
  }
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gdk_window_begin_move_drag_for_device(gdk.value(), pointer, 1, x, y, GDK_CURRENT_TIME);
  return nlohmann::json(nullptr);
}

Result<nlohmann::json> done(const Result<void>& r) {
  if (!r) return r.error();
  return nlohmann::json(nullptr);
}

// The window's own theme when its definition sets one, else the desktop's preference, else what
// the toolkit was set to. The portal answers asynchronously, and so does this command.
void theme(const App& app, CommandCall& call) {
  CommandArgs args(call, "theme");
  auto window = addressed_window(app, call, args);
  if (!window) return reject_command(call, window.error().message);
  auto text = [](Theme t) { return t == Theme::Dark ? "dark" : "light"; };
  for (const WindowSpec& spec : app.definition().windows) {
    if (spec.label == window.value().label() && spec.theme && *spec.theme != Theme::System) {
      return resolve_command(call, text(*spec.theme));
    }
  }
  read_desktop_colour_scheme([responder = call.responder, text](std::optional<Theme> desktop) {
    responder.resolve(text(desktop.value_or(toolkit_theme())));
  });
}

}  // namespace

CommandTable window_commands() {
  auto no_args = [](Result<nlohmann::json> (*read)(const Window&)) {
    return [read](const Window& w, const CommandArgs&) { return read(w); };
  };
  CommandTable table = {
      {"get_all_windows",
       [](const App& app, CommandCall& call) {
         nlohmann::json labels = nlohmann::json::array();
         for (const Window& w : app.windows()) labels.push_back(w.label());
         resolve_command(call, std::move(labels));
       }},
      {"theme", theme},
      on_window("title", no_args([](const Window& w) -> Result<nlohmann::json> {
                  if (auto gdk = realised_window(w); !gdk) return gdk.error();
                  const char* title = gtk_window_get_title(w.core()->window);
                  return nlohmann::json(title != nullptr ? title : "");
                })),
      on_window("inner_position", inner_position),
      on_window("inner_size", inner_size),
      on_window("outer_position", outer_position),
      on_window("outer_size", outer_size),
      on_window("scale_factor", no_args([](const Window& w) -> Result<nlohmann::json> {
                  if (auto gdk = realised_window(w); !gdk) return gdk.error();
                  return nlohmann::json(static_cast<double>(scale_of(w)));
                })),
      // The toolkit does not follow the window manager's "above" state; it is read directly.
      on_window("is_always_on_top", wm_state_flag("_NET_WM_STATE_ABOVE", GDK_WINDOW_STATE_ABOVE)),
      on_window("is_fullscreen", state_flag(GDK_WINDOW_STATE_FULLSCREEN)),
      on_window("is_maximized", state_flag(GDK_WINDOW_STATE_MAXIMIZED)),
      on_window("is_minimized", state_flag(GDK_WINDOW_STATE_ICONIFIED)),
      on_window("is_closable", gtk_flag(gtk_window_get_deletable)),
      on_window("is_decorated", gtk_flag(gtk_window_get_decorated)),
      on_window("is_focused", gtk_flag(gtk_window_is_active)),
      on_window("is_resizable", gtk_flag(gtk_window_get_resizable)),
      // The toolkit lets the window manager maximise exactly the windows that can be resized,
      // and has no way to forbid minimising.
      on_window("is_maximizable", gtk_flag(gtk_window_get_resizable)),
      on_window("is_minimizable", gtk_flag([](GtkWindow*) -> gboolean { return TRUE; })),
      on_window("is_enabled", gtk_flag([](GtkWindow* w) -> gboolean {
                  return gtk_widget_is_sensitive(GTK_WIDGET(w));
                })),
      // Shown, whether or not it is minimised.
      on_window("is_visible", gtk_flag([](GtkWindow* w) -> gboolean {
                  return gtk_widget_get_visible(GTK_WIDGET(w));
                })),
      on_window("current_monitor", no_args([](const Window& w) {
                  return monitor_query(w, [](GdkDisplay* d, GdkWindow* g) {
                    return monitor_json(gdk_display_get_monitor_at_window(d, g));
                  });
                })),
      on_window("primary_monitor", no_args([](const Window& w) {
                  return monitor_query(w, [](GdkDisplay* d, GdkWindow*) {
                    return monitor_json(gdk_display_get_primary_monitor(d));
                  });
                })),
      on_window("available_monitors", no_args([](const Window& w) {
                  return monitor_query(
                      w, [](GdkDisplay* d, GdkWindow*) { return all_monitors_json(d); });
                })),
      on_window("monitor_from_point", monitor_from_point),
      on_window("cursor_position", cursor_position),
      // Android activities and iOS scenes have no counterpart on a Linux desktop.
      on_window("activity_name",
                [](const Window&, const CommandArgs&) -> Result<nlohmann::json> {
                  return nlohmann::json(nullptr);
                }),
      on_window("scene_identifier",
                [](const Window&, const CommandArgs&) -> Result<nlohmann::json> {
                  return nlohmann::json(nullptr);
                }),

      on_window("maximize", no_args([](const Window& w) { return done(w.maximize()); })),
      on_window("unmaximize", no_args([](const Window& w) { return done(w.unmaximize()); })),
      on_window("internal_toggle_maximize", no_args([](const Window& w) -> Result<nlohmann::json> {
                  auto maximized = w.is_maximized();
                  if (!maximized) return maximized.error();
                  // A window that cannot be resized cannot be maximised either.
                  if (!gtk_window_get_resizable(w.core()->window)) return nlohmann::json(nullptr);
                  return done(maximized.value() ? w.unmaximize() : w.maximize());
                })),
      on_window("minimize", no_args([](const Window& w) { return done(w.minimize()); })),
      on_window("set_focus", no_args([](const Window& w) { return done(w.focus()); })),
      on_window("set_fullscreen",
                [](const Window& w, const CommandArgs& args) -> Result<nlohmann::json> {
                  auto on = args.boolean("value");
                  if (!on) return on.error();
                  return done(w.set_fullscreen(on.value()));
                }),
      on_window("set_title",
                [](const Window& w, const CommandArgs& args) -> Result<nlohmann::json> {
                  auto title = args.string("value");
                  if (!title) return title.error();
                  // The toolkit takes C strings; a NUL would cut the title short unnoticed.
                  if (title.value().find('\0') != std::string::npos) {
                    return args.invalid_value("value", "a title cannot contain NUL");
                  }
                  return done(w.set_title(std::move(title).value()));
                }),
      on_window("start_dragging", start_dragging),
  };
  return table;
}

}  // namespace shell
