// Tray icons in the desktop's status area, shown through the indicator library (see
// indicator_library.hpp). Every tray has an id of its own. The shell keeps each tray it creates
// until the tray is removed or the application ends; a `Tray` handle only refers to it.
// Releasing a tray takes its icon off the desktop and deletes the icon file written for it.
//
// A tray's menu is either a model (`ContextMenu`), realised here, or a live menu whose owner keeps
// its widgets in step with itself (a page's menu, platform/page_menu.hpp); both reach the
// indicator the same way.
//
// What the indicator offers: an icon, a title and a menu. Activations of the menu's text items
// reach every app-wide menu listener (App::dispatch_menu_event); a tray's own menu listener is
// one of them and so also sees the activations of other menus. The indicator reports no clicks
// on the icon itself and leaves the left click to the desktop, so the icon listener and the
// show-menu-on-left-click attribute are kept but have no effect; it has no tooltip either, so
// the tooltip is only kept as an attribute.
//
// Trays are created and changed on the main thread: called from another thread, build(), the
// setters, find_tray() and remove_tray() are carried out there and waited for, so that their
// results are real. attributes() is read on the main thread.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/app.hpp"
#include "shell/core/menu_model.hpp"
#include "shell/platform/gobject_ptr.hpp"

namespace shell {

// An icon's pixels, owned: `width` x `height` RGBA, four bytes a pixel, row after row.
struct TrayIconImage {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;

  static TrayIconImage copy_of(const IconImage& icon);
};

struct TrayIconEvent {
  enum class Kind { Click, DoubleClick, Enter, Move, Leave };
  enum class Button { Left, Right, Middle };
  enum class ButtonState { Up, Down };
  Kind kind = Kind::Click;
  Button button = Button::Left;                // Click, DoubleClick
  ButtonState button_state = ButtonState::Up;  // Click
};

class Tray;
struct TrayCore;
using TrayMenuListener = std::function<void(const App&, const MenuEvent&)>;
using TrayIconListener = std::function<void(const Tray&, const TrayIconEvent&)>;
// Makes a new GtkMenu of a live menu each time it is called. The tray destroys the widget when it
// shows another menu or goes; what the function captures (the menu) is held until then.
using LiveTrayMenu = std::function<GObjectPtr<GtkWidget>()>;

struct TrayAttributes {
  std::optional<TrayIconImage> icon;
  std::optional<std::string> tooltip;
  std::optional<std::string> title;
  std::optional<ContextMenu> menu;
  LiveTrayMenu live_menu;  // in place of `menu` when set
  bool show_menu_on_left_click = true;
  bool visible = true;
};

// A tray's description before it exists: the id and default attributes to start with.
class TrayBuilder {
 public:
  explicit TrayBuilder(std::string id) : id_(std::move(id)) {}

  TrayBuilder& icon(TrayIconImage image);
  TrayBuilder& tooltip(std::string text);
  TrayBuilder& title(std::string text);
  TrayBuilder& menu(ContextMenu menu);
  TrayBuilder& live_menu(LiveTrayMenu menu);
  TrayBuilder& show_menu_on_left_click(bool on);
  TrayBuilder& on_menu_event(TrayMenuListener listener);
  TrayBuilder& on_icon_event(TrayIconListener listener);

  const std::string& id() const { return id_; }
  const TrayAttributes& attributes() const { return attributes_; }

  // Creates the tray, taking the description's contents. The first tray loads the indicator
  // library; the process ends when neither library loads. Fails when a tray with this id exists,
  // the icon's pixels do not match its size, or the icon file cannot be written.
  Result<Tray> build(const App& app);

 private:
  friend struct TrayCore;
  std::string id_;
  TrayAttributes attributes_;
  TrayMenuListener menu_listener_;
  TrayIconListener icon_listener_;
};

class Tray {
 public:
  const std::string& id() const;
  // The application the tray belongs to, while it runs.
  std::optional<App> app() const;
  // The attributes as last set (main thread).
  const TrayAttributes& attributes() const;

  Result<void> set_icon(std::optional<TrayIconImage> image) const;
  // Either kind of menu replaces the other; no menu shows an empty one.
  Result<void> set_menu(std::optional<ContextMenu> menu) const;
  Result<void> set_live_menu(LiveTrayMenu menu) const;
  Result<void> set_tooltip(std::optional<std::string> text) const;
  Result<void> set_title(std::optional<std::string> text) const;
  Result<void> set_visible(bool visible) const;
  Result<void> set_show_menu_on_left_click(bool on) const;

  explicit Tray(std::shared_ptr<TrayCore> core) : core_(std::move(core)) {}
  const std::shared_ptr<TrayCore>& core() const { return core_; }

 private:
  std::shared_ptr<TrayCore> core_;
};

std::optional<Tray> find_tray(const App& app, std::string_view id);
// Takes the tray off the desktop and deletes its icon file; returns it, or nothing when there
// was no tray with this id.
std::optional<Tray> remove_tray(const App& app, std::string_view id);

}  // namespace shell
