// Menus that pages build: a tree of nodes (a menu, submenus, items) that can show in several
// places at once (a window's menu bar, popups). Every place is a GTK widget tree that the nodes
// keep in step with themselves: a changed text, a new item or a removed one shows at once
// wherever the node shows. Activating an item reaches the page that made it and every app-wide
// menu listener, with the item's id. Main thread only.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/app.hpp"
#include "shell/core/accelerator.hpp"
#include "shell/core/menu_model.hpp"
#include "shell/core/resource_registry.hpp"
#include "shell/platform/gobject_ptr.hpp"

namespace shell {

// A menu (the root of a menu bar or popup) and the kinds of item it can hold.
enum class MenuKind { Menu, Submenu, Item, Check, Icon, Predefined };
// The names pages use: "Menu", "Submenu", "MenuItem", "Check", "Icon", "Predefined".
std::string_view menu_kind_name(MenuKind kind);
std::optional<MenuKind> menu_kind_named(std::string_view name);

// What a node shows; which fields count depends on its kind.
struct MenuNodeState {
  std::string text;  // a Predefined item's text marks its mnemonic with "&"
  bool enabled = true;
  bool checked = false;                             // Check
  std::optional<Accelerator> accelerator;           // Item, Check, Icon
  StandardItem standard = StandardItem::Separator;  // Predefined
  GObjectPtr<GdkPixbuf> icon;                       // Icon, already at menu size
};

// The script that tells the page's API that one of its items was activated.
std::string menu_activation_script(const nlohmann::json& event);

class MenuNode final : public Resource, public std::enable_shared_from_this<MenuNode> {
 public:
  MenuNode(const App& app, ResourceId rid, std::string owner, MenuKind kind, std::string id,
           MenuNodeState state);
  MenuNode(const MenuNode&) = delete;
  MenuNode& operator=(const MenuNode&) = delete;

  std::string_view kind() const override { return menu_kind_name(kind_); }
  MenuKind menu_kind() const { return kind_; }
  ResourceId rid() const { return rid_; }
  const std::string& id() const { return id_; }
  const std::string& owner() const { return owner_; }
  bool is_container() const { return kind_ == MenuKind::Menu || kind_ == MenuKind::Submenu; }
  bool is_separator() const {
    return kind_ == MenuKind::Predefined && state_.standard == StandardItem::Separator;
  }
  // {rid, kind, id} as pages receive it.
  nlohmann::json describe() const;

  const std::string& text() const { return state_.text; }
  void set_text(std::string text);
  bool enabled() const { return state_.enabled; }
  void set_enabled(bool on);
  bool checked() const { return state_.checked; }
  void set_checked(bool on);
  const std::optional<Accelerator>& accelerator() const { return state_.accelerator; }
  void set_accelerator(std::optional<Accelerator> accelerator);
  void set_icon(GObjectPtr<GdkPixbuf> icon);

  const std::vector<std::shared_ptr<MenuNode>>& children() const { return children_; }
  // The caller has checked the position and that `child` does not hold this node.
  void insert(std::size_t position, std::shared_ptr<MenuNode> child);
  std::shared_ptr<MenuNode> remove_at(std::size_t position);
  // Whether `node` is this node or lies anywhere below it.
  bool contains(const MenuNode& node) const;

  // A new widget tree of the children that stays in step until it is destroyed: a GtkMenuBar
  // or a GtkMenu. With `accelerators` the items' accelerators take effect in that group.
  GObjectPtr<GtkWidget> realise_shell(bool bar, GtkAccelGroup* accelerators);

  // For the toolkit's callbacks.
  void forget_widget(GtkWidget* widget);
  void widget_activated(GtkWidget* widget);

 private:
  GtkWidget* make_item_widget(GtkAccelGroup* accelerators);

  std::weak_ptr<AppCore> app_;
  ResourceId rid_;
  std::string owner_;
  MenuKind kind_;
  std::string id_;
  MenuNodeState state_;
  std::vector<std::shared_ptr<MenuNode>> children_;
  // Live widgets, not owned: the item widgets that show this node, and the shells (menu bars,
  // menus) whose items mirror its children. Each leaves its list when it is destroyed.
  std::vector<GtkWidget*> items_;
  std::vector<GtkWidget*> shells_;
  bool syncing_ = false;  // set while check items are brought in step, which activates them
};

}  // namespace shell
