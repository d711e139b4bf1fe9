/*
 * Decides which page-built menu each window's bar shows and runs the popups. Setting or releasing
 * a menu changes only the stored choice; refresh then compares that choice with the bar in bars_
 * and rebuilds where they differ, so every change to window_menus_ or app_menu_ must be followed
 * by it. Popups live in popups_ under a serial number, from a successful popup call until they
 * hide or their window's page goes. ResourceTable reports pages that are gone, which leads to
 * release.
 */
#include "shell/platform/page_menu_places.hpp"

#include <algorithm>
#include <cmath>

#include "shell/platform/resource_table.hpp"
#include "shell/platform/window_menu_bar.hpp"

namespace shell {

PageMenuPlaces& PageMenuPlaces::of(const App& app) {
  if (auto* places = app.try_state<PageMenuPlaces>()) return *places;
  app.manage_emplace<PageMenuPlaces>();
  // Registered only where the state is created, so there is one listener per application. It looks
  // the places up again through the App it is given instead of holding a reference.
  ResourceTable::of(app).on_release([](const App& a, const std::string& window, bool closed) {
    PageMenuPlaces::of(a).release(a, window, closed);
  });
  return app.state<PageMenuPlaces>();
}

Result<std::shared_ptr<MenuNode>> PageMenuPlaces::set_window_menu(const App& app,
                                                                  const std::string& window,
                                                                  std::shared_ptr<MenuNode> menu) {
  auto handle = app.get_window(window);
  if (!handle || !handle->core()->alive) return make_error("window " + window + " is closed");
  // A null menu leaves a null entry here, which refresh treats as no menu of its own, so the
  // window falls back to the application's menu. The value returned is the window's own former
  // menu, not an application menu that showed in its place.
  std::shared_ptr<MenuNode> previous = std::exchange(window_menus_[window], std::move(menu));
  ResourceTable::of(app).watch(app, window);
  refresh(app, window);
  return previous;
}

std::shared_ptr<MenuNode> PageMenuPlaces::set_app_menu(const App& app,
                                                       std::shared_ptr<MenuNode> menu) {
  std::shared_ptr<MenuNode> previous = std::exchange(app_menu_, std::move(menu));
  for (const Window& window : app.windows()) {
    ResourceTable::of(app).watch(app, window.label());
    refresh(app, window.label());
  }
  return previous;
}

// Also used for a bar that was never stored in bars_, so each part is tested before it is undone.
// The accelerator group is removed only from a window that is still alive. Resetting the bar at
// the end drops its hold on the menu node.
void PageMenuPlaces::take_down(Bar& bar) {
  if (bar.widget) gtk_widget_destroy(bar.widget.get());
  if (auto window = bar.window.lock(); window && window->alive && bar.accelerators) {
    gtk_window_remove_accel_group(window->window, bar.accelerators.get());
  }
  bar = Bar{};
}

void PageMenuPlaces::refresh(const App& app, const std::string& label) {
  // The window's own menu wins over the application's. With application menu A and window menu B,
  // the window shows B; once B's entry is erased or null, the next refresh puts A there.
  std::shared_ptr<MenuNode> wanted = app_menu_;
  if (auto it = window_menus_.find(label); it != window_menus_.end() && it->second) {
    wanted = it->second;
  }
  auto handle = app.get_window(label);
  std::shared_ptr<WindowCore> core = handle ? handle->core() : nullptr;
  auto shown = bars_.find(label);
  // The same menu in the same window needs no work, as its widgets follow the nodes by themselves.
  // The window core is compared too, because a label can come to name a new window, which needs a
  // bar of its own.
  if (shown != bars_.end() && shown->second.menu == wanted && shown->second.window.lock() == core) {
    return;
  }
  if (shown != bars_.end()) {
    take_down(shown->second);
    bars_.erase(shown);
  }
  if (!wanted || !core || !core->alive) return;

  Bar bar;
  bar.menu = wanted;
  bar.window = core;
  // The group exists before the widgets, since realise_shell puts the items' accelerators into it.
  // If attaching fails, take_down removes the group from the window again and nothing is stored.
  bar.accelerators = GObjectPtr<GtkAccelGroup>::adopt(gtk_accel_group_new());
  gtk_window_add_accel_group(core->window, bar.accelerators.get());
  bar.widget = wanted->realise_shell(true, bar.accelerators.get());
  if (!attach_menu_bar(*core, bar.widget.get())) {
    take_down(bar);
    return;
  }
  bars_.emplace(label, std::move(bar));
}

void PageMenuPlaces::on_popup_hidden(GtkWidget*, gpointer data) {
  // An item is activated after its menu hides, so the popup is taken down afterwards.
  auto* link = static_cast<std::pair<std::weak_ptr<AppCore>, std::uint64_t>*>(data);
  // The pair belongs to the signal connection and is freed when the widget is destroyed, so the
  // posted task takes copies. It carries a serial, not a pointer: if release has closed the popup
  // in the meantime, close_popup finds nothing and returns.
  std::weak_ptr<AppCore> app = link->first;
  std::uint64_t serial = link->second;
  post_to_main([app, serial] {
    if (auto core = app.lock()) PageMenuPlaces::of(App(core)).close_popup(serial);
  });
}

Result<void> PageMenuPlaces::popup(const App& app, const std::string& label,
                                   std::shared_ptr<MenuNode> menu,
                                   std::optional<PopupPosition> at) {
  auto handle = app.get_window(label);
  std::shared_ptr<WindowCore> core = handle ? handle->core() : nullptr;
  if (!core || !core->alive) return make_error("window " + label + " is closed");
  GtkWidget* toplevel = GTK_WIDGET(core->window);
  GdkWindow* surface = gtk_widget_get_window(toplevel);
  // A GdkWindow exists once the toplevel is realised, and the popup is placed relative to it, so a
  // window that is not mapped is refused.
  if (surface == nullptr || !gtk_widget_get_mapped(toplevel)) {
    return make_error("window " + label + " is not shown");
  }

  GdkRectangle rect{0, 0, 1, 1};
  if (at) {
    // The page gives CSS pixels; the web view's zoom makes them larger on screen.
    double zoom = webkit_web_view_get_zoom_level(core->webview);
    GtkAllocation view{};
    gtk_widget_get_allocation(GTK_WIDGET(core->webview), &view);
    // A page places its popups over itself, not elsewhere on the screen.
    if (at->x < 0 || at->y < 0 || at->x * zoom > view.width || at->y * zoom > view.height) {
      return make_error("the popup position is outside the page");
    }
    int x = 0, y = 0;
    // From web view to toplevel coordinates, as the view need not start at the window's corner. At
    // zoom 1.5, (100, 40) becomes (150, 60); if the view starts 30 below the top, the menu goes to
    // (150, 90).
    gtk_widget_translate_coordinates(GTK_WIDGET(core->webview), toplevel,
                                     static_cast<int>(std::lround(at->x * zoom)),
                                     static_cast<int>(std::lround(at->y * zoom)), &x, &y);
    rect.x = x;
    rect.y = y;
  } else {
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(surface));
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer == nullptr) return make_error("there is no pointer to show the menu at");
    gdk_window_get_device_position(surface, pointer, &rect.x, &rect.y, nullptr);
  }

  // Popups get no accelerator group, so their items' accelerators take no effect through them.
  Popup popup{next_popup_++, label, menu, menu->realise_shell(false, nullptr)};
  GtkMenu* widget = GTK_MENU(popup.widget.get());
  gtk_menu_attach_to_widget(widget, toplevel, nullptr);
  g_signal_connect_data(
      widget, "hide", G_CALLBACK(on_popup_hidden),
      new std::pair<std::weak_ptr<AppCore>, std::uint64_t>(app.core(), popup.serial),
      [](gpointer p, GClosure*) {
        delete static_cast<std::pair<std::weak_ptr<AppCore>, std::uint64_t>*>(p);
      },
      G_CONNECT_DEFAULT);
  // The page's call is no input event, so the menu gets a stand-in for the grab it takes.
  GPtr<GdkEvent, gdk_event_free> trigger(gdk_event_new(GDK_BUTTON_PRESS));
  // gdk_event_free drops a reference to the event's window, so the event is given one of its own.
  trigger->button.window = GDK_WINDOW(g_object_ref(surface));
  trigger->button.time = GDK_CURRENT_TIME;
  trigger->button.button = 3;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(surface));
  if (GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr) {
    gdk_event_set_device(trigger.get(), pointer);
  }
  gtk_menu_popup_at_rect(widget, surface, &rect, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST,
                         trigger.get());
  // gtk_menu_popup_at_rect returns nothing, so visibility is the only sign of success here. The
  // popup is filed only after this test; on failure, destroying the widget also frees the
  // handler's data.
  if (!gtk_widget_get_visible(GTK_WIDGET(widget))) {
    gtk_widget_destroy(GTK_WIDGET(widget));
    return make_error("the menu could not be shown: another program holds the pointer");
  }
  popups_.push_back(std::move(popup));
  return {};
}

void PageMenuPlaces::close_popup(std::uint64_t serial) {
  auto it = std::find_if(popups_.begin(), popups_.end(),
                         [serial](const Popup& p) { return p.serial == serial; });
  if (it == popups_.end()) return;
  // Taken out of the list before the widget is destroyed, because destroying an open menu hides it
  // and so posts another close_popup with this serial, which must find nothing.
  Popup popup = std::move(*it);
  popups_.erase(it);
  gtk_widget_destroy(popup.widget.get());
}

void PageMenuPlaces::release(const App& app, const std::string& window, bool closed) {
  // Serials are gathered first, since close_popup erases from popups_ and would upset the loop.
  // The owner of a popup is the window it shows over, whichever page made its menu.
  std::vector<std::uint64_t> owned;
  for (const Popup& p : popups_) {
    if (p.owner == window) owned.push_back(p.serial);
  }
  for (std::uint64_t serial : owned) close_popup(serial);

  // Menus that the window's pages made, wherever they were set, and the application's if its
  // page set it.
  for (auto it = window_menus_.begin(); it != window_menus_.end();) {
    // Ownership is decided by the node, not by the key: a menu made by window a's page and set on
    // window b is erased when a's page goes. Null entries stay.
    it = it->second && it->second->owner() == window ? window_menus_.erase(it) : std::next(it);
  }
  if (app_menu_ && app_menu_->owner() == window) app_menu_.reset();
  if (closed) {
    window_menus_.erase(window);
    if (auto it = bars_.find(window); it != bars_.end()) {
      take_down(it->second);
      bars_.erase(it);
    }
  }
  // Labels are copied before any refresh, because refresh changes bars_. One label may come from
  // all three sources, so duplicates are removed and each window is refreshed once.
  std::vector<std::string> labels;
  for (const auto& [label, bar] : bars_) labels.push_back(label);
  for (const auto& [label, menu] : window_menus_) labels.push_back(label);
  for (const Window& w : app.windows()) labels.push_back(w.label());
  std::sort(labels.begin(), labels.end());
  labels.erase(std::unique(labels.begin(), labels.end()), labels.end());
  for (const std::string& label : labels) refresh(app, label);
}

}  // namespace shell
