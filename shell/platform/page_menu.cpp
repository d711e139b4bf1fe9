/*
 * Keeps menus as a tree of nodes that can be changed while they are shown, and makes GTK widgets
 * from it on demand. A node may be shown in several places at once: items_ holds its item widgets
 * and shells_ the menus or bars that show its children. Setters change the stored state and then
 * those widgets. Both lists hold plain pointers, so each widget reports its destruction through
 * forget_widget. An activated item reaches widget_activated, which runs a script in the owner's
 * window and then dispatches the app-wide menu event.
 */
#include "shell/platform/page_menu.hpp"

#include <algorithm>
#include <array>
#include <tuple>
#include <utility>

#include "shell/core/json_text.hpp"
#include "shell/platform/app_core.hpp"
#include "shell/platform/menu_gtk.hpp"

namespace shell {

namespace {

// Read in both directions by menu_kind_name and menu_kind_named. A new kind needs a row here, or
// its name comes out empty.
constexpr std::array<std::pair<MenuKind, std::string_view>, 6> kKindNames{{
    {MenuKind::Menu, "Menu"},
    {MenuKind::Submenu, "Submenu"},
    {MenuKind::Item, "MenuItem"},
    {MenuKind::Check, "Check"},
    {MenuKind::Icon, "Icon"},
    {MenuKind::Predefined, "Predefined"},
}};

// Set on shells and item widgets: the accelerator group their accelerators go into, if any. The
// group outlives the widgets (its owner destroys them first).
constexpr const char* kAccelGroupKey = "zentrope-page-menu-accelerators";
// Set on icon items, whose label and image sit in a box of their own.
constexpr const char* kLabelKey = "zentrope-page-menu-label";
constexpr const char* kImageKey = "zentrope-page-menu-image";

// Signal handlers hold the node weakly, so a widget that is still shown neither keeps its node
// alive nor calls into one that is gone. The link is freed with the connection.
struct NodeLink {
  std::weak_ptr<MenuNode> node;
};

void connect_node(GtkWidget* widget, const char* signal, GCallback callback,
                  std::weak_ptr<MenuNode> node) {
  g_signal_connect_data(
      widget, signal, callback, new NodeLink{std::move(node)},
      [](gpointer p, GClosure*) { delete static_cast<NodeLink*>(p); }, G_CONNECT_DEFAULT);
}

void on_widget_destroy(GtkWidget* widget, gpointer data) {
  if (auto node = static_cast<NodeLink*>(data)->node.lock()) node->forget_widget(widget);
}

void on_item_activate(GtkMenuItem* item, gpointer data) {
  if (auto node = static_cast<NodeLink*>(data)->node.lock())
    node->widget_activated(GTK_WIDGET(item));
}

GtkAccelGroup* accel_group_of(GtkWidget* widget) {
  return static_cast<GtkAccelGroup*>(g_object_get_data(G_OBJECT(widget), kAccelGroupKey));
}

// An icon item's child is a box, so its label comes from the stored pointer; other items have the
// label as their direct child. Callers must expect null when there is neither.
GtkLabel* label_of(GtkWidget* item) {
  if (void* label = g_object_get_data(G_OBJECT(item), kLabelKey)) return GTK_LABEL(label);
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(item));
  return child != nullptr && GTK_IS_LABEL(child) ? GTK_LABEL(child) : nullptr;
}

// Unbinds the old accelerator before binding the new one, so changing Ctrl+S to Ctrl+D leaves only
// Ctrl+D active. For a new widget, old is empty. Without a group only the label changes.
void apply_accelerator(GtkWidget* item, const std::optional<Accelerator>& old,
                       const std::optional<Accelerator>& now) {
  GtkAccelGroup* group = accel_group_of(item);
  if (group != nullptr && old) {
    if (auto key = gdk_accelerator(*old)) {
      gtk_widget_remove_accelerator(item, group, key->first, key->second);
    }
  }
  // Stays 0 when there is no new accelerator or GDK has no key for it. The label is then set to
  // show none, and nothing is bound.
  guint keyval = 0;  // none
  GdkModifierType modifiers{};
  if (now) {
    if (auto key = gdk_accelerator(*now)) std::tie(keyval, modifiers) = *key;
  }
  GtkLabel* label = label_of(item);
  if (label != nullptr && GTK_IS_ACCEL_LABEL(label)) {
    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), keyval, modifiers);
  }
  if (group != nullptr && keyval != 0) {
    gtk_widget_add_accelerator(item, "activate", group, keyval, modifiers, GTK_ACCEL_VISIBLE);
  }
}

// A menu item holds a single child, so image and label share a box. The image widget is made even
// without an icon, so that set_icon can fill it later.
GtkWidget* icon_item(const std::string& text, GdkPixbuf* icon) {
  GtkWidget* item = gtk_menu_item_new();
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* image = icon != nullptr ? gtk_image_new_from_pixbuf(icon) : gtk_image_new();
  GtkWidget* label = gtk_accel_label_new(text.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0.0F);
  // The accelerator is bound on the item, not on the label, so the label has to be told which
  // widget to follow.
  gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(label), item);
  gtk_box_pack_start(GTK_BOX(box), image, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(item), box);
  // make_item_widget shows only the item itself, so its contents are shown here.
  gtk_widget_show_all(box);
  // Plain pointers without a reference: label and image are descendants of the item and are used
  // only through it.
  g_object_set_data(G_OBJECT(item), kLabelKey, label);
  g_object_set_data(G_OBJECT(item), kImageKey, image);
  return item;
}

// A predefined item gets its accelerator and handler from realise_standard_item, and a submenu
// only opens, so neither is wired up here.
bool takes_accelerator(MenuKind kind) {
  return kind == MenuKind::Item || kind == MenuKind::Check || kind == MenuKind::Icon;
}

// Removing entries while a list is walked: destroy handlers edit the lists.
template <class F>
void for_each_copy(const std::vector<GtkWidget*>& widgets, F f) {
  std::vector<GtkWidget*> copy = widgets;
  for (GtkWidget* w : copy) f(w);
}

}  // namespace

std::string_view menu_kind_name(MenuKind kind) {
  for (const auto& [k, name] : kKindNames) {
    if (k == kind) return name;
  }
  return "";
}

std::optional<MenuKind> menu_kind_named(std::string_view name) {
  for (const auto& [kind, n] : kKindNames) {
    if (n == name) return kind;
  }
  return std::nullopt;
}

// In a page without the internal object or its menuActivated function, the && chain ends quietly
// instead of throwing.
std::string menu_activation_script(const nlohmann::json& event) {
  // The event is JSON text, so it cannot break out of the call.
  return "(function(i){i&&typeof i.menuActivated==='function'&&i.menuActivated(" +
         json_text(event) + ")})(window.__SHELL_INTERNAL__)";
}

// The core is held weakly: make_item_widget and widget_activated lock it and give up when the app
// is gone.
MenuNode::MenuNode(const App& app, ResourceId rid, std::string owner, MenuKind kind, std::string id,
                   MenuNodeState state)
    : app_(app.core()),
      rid_(rid),
      owner_(std::move(owner)),
      kind_(kind),
      id_(std::move(id)),
      state_(std::move(state)) {}

nlohmann::json MenuNode::describe() const {
  return {{"rid", rid_}, {"kind", kind()}, {"id", id_}};
}

// A predefined item's text carries "&" mnemonics and is converted for GTK; other kinds show it as
// it is. Separators have no label to change.
void MenuNode::set_text(std::string text) {
  state_.text = std::move(text);
  for (GtkWidget* item : items_) {
    if (kind_ == MenuKind::Predefined) {
      if (!GTK_IS_SEPARATOR_MENU_ITEM(item)) {
        gtk_menu_item_set_label(GTK_MENU_ITEM(item), gtk_mnemonic_text(state_.text).c_str());
      }
    } else if (GtkLabel* label = label_of(item)) {
      gtk_label_set_text(label, state_.text.c_str());
    }
  }
}

void MenuNode::set_enabled(bool on) {
  state_.enabled = on;
  for (GtkWidget* item : items_) gtk_widget_set_sensitive(item, on);
}

void MenuNode::set_checked(bool on) {
  state_.checked = on;
  // gtk_check_menu_item_set_active emits activate when the value changes. The flag makes
  // widget_activated return at once, so a change made by code is not reported as a click.
  syncing_ = true;
  for_each_copy(items_, [on](GtkWidget* item) {
    if (GTK_IS_CHECK_MENU_ITEM(item)) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), on);
  });
  syncing_ = false;
}

void MenuNode::set_accelerator(std::optional<Accelerator> accelerator) {
  // The old value is kept because apply_accelerator needs its key to unbind it.
  std::optional<Accelerator> old = std::exchange(state_.accelerator, std::move(accelerator));
  for (GtkWidget* item : items_) apply_accelerator(item, old, state_.accelerator);
}

void MenuNode::set_icon(GObjectPtr<GdkPixbuf> icon) {
  state_.icon = std::move(icon);
  for (GtkWidget* item : items_) {
    auto* image = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(item), kImageKey));
    if (image == nullptr) continue;
    if (state_.icon) {
      gtk_image_set_from_pixbuf(GTK_IMAGE(image), state_.icon.get());
    } else {
      gtk_image_clear(GTK_IMAGE(image));
    }
  }
}

void MenuNode::insert(std::size_t position, std::shared_ptr<MenuNode> child) {
  // Positions past the end append: 9 among 3 children becomes 3.
  position = std::min(position, children_.size());
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(position), child);
  for_each_copy(shells_, [&](GtkWidget* shell) {
    // A GTK widget can have only one parent, so each shell gets a new widget of the child, bound
    // to that shell's own accelerator group.
    GtkWidget* widget = child->make_item_widget(accel_group_of(shell));
    if (widget != nullptr) {
      gtk_menu_shell_insert(GTK_MENU_SHELL(shell), widget, static_cast<gint>(position));
    }
  });
}

// Hands the child back, so the caller decides whether it lives on. A position past the end changes
// nothing and gives null.
std::shared_ptr<MenuNode> MenuNode::remove_at(std::size_t position) {
  if (position >= children_.size()) return nullptr;
  std::shared_ptr<MenuNode> child = children_[position];
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(position));
  // Every shell holds one widget per child, in the children's order.
  for_each_copy(shells_, [position](GtkWidget* shell) {
    GList* widgets = gtk_container_get_children(GTK_CONTAINER(shell));
    auto* widget = static_cast<GtkWidget*>(g_list_nth_data(widgets, static_cast<guint>(position)));
    g_list_free(widgets);
    // Destroying the widget fires its destroy signal, which takes it out of the child's items_. A
    // submenu's shell is destroyed along with its item and leaves shells_ the same way.
    if (widget != nullptr) gtk_widget_destroy(widget);
  });
  return child;
}

// Depth-first search that counts the node itself as contained. It ends only as long as no node is
// placed below itself.
bool MenuNode::contains(const MenuNode& node) const {
  if (this == &node) return true;
  return std::any_of(children_.begin(), children_.end(),
                     [&](const auto& child) { return child->contains(node); });
}

// Each call makes a separate set of widgets for this node and everything below it. The shell is
// listed in shells_, so later calls of insert and remove_at reach it until it is destroyed.
GObjectPtr<GtkWidget> MenuNode::realise_shell(bool bar, GtkAccelGroup* accelerators) {
  auto shell = GObjectPtr<GtkWidget>::adopt(bar ? gtk_menu_bar_new() : gtk_menu_new());
  if (accelerators != nullptr) {
    if (!bar) gtk_menu_set_accel_group(GTK_MENU(shell.get()), accelerators);
    // Read back by insert, so that items added later bind into the same group. For a bar this is
    // the only place the group is kept.
    g_object_set_data(G_OBJECT(shell.get()), kAccelGroupKey, accelerators);
  }
  connect_node(shell.get(), "destroy", G_CALLBACK(on_widget_destroy), weak_from_this());
  shells_.push_back(shell.get());
  for (const auto& child : children_) {
    if (GtkWidget* widget = child->make_item_widget(accelerators)) {
      gtk_menu_shell_append(GTK_MENU_SHELL(shell.get()), widget);
    }
  }
  return shell;
}

// Gives a new floating widget for a parent to take over, or null for a Menu and for a predefined
// item whose app is gone.
GtkWidget* MenuNode::make_item_widget(GtkAccelGroup* accelerators) {
  GtkWidget* item = nullptr;
  switch (kind_) {
    case MenuKind::Menu:
      return nullptr;  // a menu is a root, never an item
    case MenuKind::Predefined: {
      auto core = app_.lock();
      if (!core) return nullptr;
      // The accelerator comes from the defaults for this standard item, not from
      // state_.accelerator.
      StandardMenuItem model{state_.standard, state_.text,
                             standard_item_defaults(state_.standard).accelerator};
      item = realise_standard_item(App(core), model, accelerators);
      break;
    }
    case MenuKind::Item:
      item = gtk_menu_item_new_with_label(state_.text.c_str());
      break;
    case MenuKind::Check:
      item = gtk_check_menu_item_new_with_label(state_.text.c_str());
      // Set before the activate handler is connected, so the initial check mark is not reported as
      // a click.
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), state_.checked);
      break;
    case MenuKind::Icon:
      item = icon_item(state_.text, state_.icon.get());
      break;
    case MenuKind::Submenu: {
      item = gtk_menu_item_new_with_label(state_.text.c_str());
      GObjectPtr<GtkWidget> submenu = realise_shell(false, accelerators);
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu.get());
      break;
    }
  }
  gtk_widget_set_sensitive(item, state_.enabled);
  // Kept for set_accelerator, which has to find the group again to move the binding.
  if (accelerators != nullptr) g_object_set_data(G_OBJECT(item), kAccelGroupKey, accelerators);
  if (takes_accelerator(kind_)) apply_accelerator(item, std::nullopt, state_.accelerator);
  connect_node(item, "destroy", G_CALLBACK(on_widget_destroy), weak_from_this());
  if (takes_accelerator(kind_)) {
    connect_node(item, "activate", G_CALLBACK(on_item_activate), weak_from_this());
  }
  items_.push_back(item);
  gtk_widget_show(item);
  return item;
}

// Serves items and shells alike: a widget is in only one of the lists, and erasing it from the
// other changes nothing.
void MenuNode::forget_widget(GtkWidget* widget) {
  std::erase(items_, widget);
  std::erase(shells_, widget);
}

void MenuNode::widget_activated(GtkWidget* widget) {
  if (syncing_) return;
  // A listener may release what it was handed; this node stays until the activation is done.
  std::shared_ptr<MenuNode> self = shared_from_this();
  if (kind_ == MenuKind::Check) {
    // The toolkit has toggled this widget already; the node and its other widgets follow.
    set_checked(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(widget)) != FALSE);
  }
  auto core = app_.lock();
  if (!core) return;
  App app(core);
  nlohmann::json event = describe();
  // Read after set_checked, so the event carries the new state: ticking an unchecked item reports
  // true.
  if (kind_ == MenuKind::Check) event["checked"] = state_.checked;
  // If the owner's window is gone, only the script is skipped; the app-wide event still goes out.
  if (auto window = app.get_window(owner_)) (void)window->eval(menu_activation_script(event));
  app.dispatch_menu_event(MenuEvent{id_});
}

}  // namespace shell
