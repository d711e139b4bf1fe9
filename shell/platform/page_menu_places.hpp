// Where page-built menus show: the menu bar of a window (set for that window, or for the whole
// application), and popups. A place holds its menu, so a menu shows on after the page has closed
// its handle; what a window's page put somewhere goes when that page does. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/platform/app_core.hpp"
#include "shell/platform/page_menu.hpp"

namespace shell {

struct PopupPosition {
  double x = 0, y = 0;  // in the page's viewport, in CSS pixels
};

class PageMenuPlaces {
 public:
  // The application's places, made on first use.
  static PageMenuPlaces& of(const App& app);

  // Makes `menu` the menu bar of `window`; returns the menu it replaces there, if any.
  Result<std::shared_ptr<MenuNode>> set_window_menu(const App& app, const std::string& window,
                                                    std::shared_ptr<MenuNode> menu);
  // Makes `menu` the menu bar of every window that has none of its own; returns the one before.
  std::shared_ptr<MenuNode> set_app_menu(const App& app, std::shared_ptr<MenuNode> menu);

  // Shows `menu` as a popup over `window`, at `at` or at the pointer, without waiting for it.
  Result<void> popup(const App& app, const std::string& window, std::shared_ptr<MenuNode> menu,
                     std::optional<PopupPosition> at);

  // Takes down what the pages of `window` put anywhere.
  void release(const App& app, const std::string& window, bool closed);

 private:
  struct Bar {
    std::shared_ptr<MenuNode> menu;
    GObjectPtr<GtkAccelGroup> accelerators;
    GObjectPtr<GtkWidget> widget;
    std::weak_ptr<WindowCore> window;
  };
  struct Popup {
    std::uint64_t serial;
    std::string owner;
    std::shared_ptr<MenuNode> menu;
    GObjectPtr<GtkWidget> widget;
  };
  static void on_popup_hidden(GtkWidget* widget, gpointer data);

  void refresh(const App& app, const std::string& window);
  void take_down(Bar& bar);
  void close_popup(std::uint64_t serial);

  std::map<std::string, std::shared_ptr<MenuNode>> window_menus_;
  std::shared_ptr<MenuNode> app_menu_;
  std::map<std::string, Bar> bars_;  // what each window shows
  std::vector<Popup> popups_;
  std::uint64_t next_popup_ = 1;
};

}  // namespace shell
