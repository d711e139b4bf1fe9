/*
 * Builds GTK widgets from menu models and decides what an activated item does. realise_menu_bar
 * and realise_menu walk the model, and a submenu calls back into realise_menu, so nesting is
 * handled by recursion. Text items and standard items other than separators carry a heap-allocated
 * record with a copy of the App and their id or kind, which lives as long as the signal
 * connection. Activation reads that record and dispatches a menu event, quits, or acts on the
 * window the item belongs to.
 */
#include "shell/platform/menu_gtk.hpp"

#include <webkit2/webkit2.h>

#include <array>
#include <memory>
#include <type_traits>

namespace shell {
namespace {

struct ItemActivation {
  App app;
  std::string id;
};

struct StandardActivation {
  App app;
  StandardItem kind;
};

// Destroy notifier for g_signal_connect_data: it runs when the connection goes, at the latest with
// the widget, and frees the record handed over there. T must be the type the record was created
// with.
template <class T>
void delete_boxed(gpointer data, GClosure*) {
  delete static_cast<T*>(data);
}

// The window a menu item belongs to: the toplevel of the menu bar or of the widget its popup is
// attached to; else, for unattached popups such as the tray's, the active window.
GtkWindow* target_window(GtkWidget* item) {
  GtkWidget* widget = item;
  // Climbs out of nested menus. For an item in the File menu of a bar, the parent is a GtkMenu
  // attached to the File item; that item's parent is the bar, which is no GtkMenu, so the bar's
  // toplevel is the window. A menu attached to nothing makes widget null and ends the loop.
  while (widget != nullptr) {
    GtkWidget* parent = gtk_widget_get_parent(widget);
    if (parent != nullptr && GTK_IS_MENU(parent)) {
      widget = gtk_menu_get_attach_widget(GTK_MENU(parent));
      continue;
    }
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    // gtk_widget_get_toplevel returns the topmost ancestor even when that is not a window, so its
    // result has to be checked before the cast.
    if (GTK_IS_WINDOW(top) && gtk_widget_is_toplevel(top) &&
        gtk_window_get_window_type(GTK_WINDOW(top)) == GTK_WINDOW_TOPLEVEL) {
      return GTK_WINDOW(top);
    }
    break;
  }
  // Only the list nodes are freed: gtk_window_list_toplevels adds no references to the windows in
  // it.
  std::unique_ptr<GList, decltype(&g_list_free)> toplevels(gtk_window_list_toplevels(),
                                                           g_list_free);
  for (GList* node = toplevels.get(); node != nullptr; node = node->next) {
    auto* window = static_cast<GtkWindow*>(node->data);
    if (gtk_window_is_active(window)) return window;
  }
  return nullptr;
}

const char* webkit_command(StandardItem kind) {
  switch (kind) {
    case StandardItem::Undo:
      return WEBKIT_EDITING_COMMAND_UNDO;
    case StandardItem::Redo:
      return WEBKIT_EDITING_COMMAND_REDO;
    case StandardItem::Cut:
      return WEBKIT_EDITING_COMMAND_CUT;
    case StandardItem::Copy:
      return WEBKIT_EDITING_COMMAND_COPY;
    case StandardItem::Paste:
      return WEBKIT_EDITING_COMMAND_PASTE;
    case StandardItem::SelectAll:
      return WEBKIT_EDITING_COMMAND_SELECT_ALL;
    default:
      return nullptr;
  }
}

// Emitting a signal that a type lacks draws a GLib warning, so the focused widget's type is asked
// first. Signals inherited from parent classes count too.
bool has_signal(GtkWidget* widget, const char* name) {
  return g_signal_lookup(name, G_OBJECT_TYPE(widget)) != 0;
}

// GTK 3's own widgets have no undo, so undo and redo only reach web views.
void run_editing_command(GtkWindow* window, StandardItem kind) {
  GtkWidget* focus = window != nullptr ? gtk_window_get_focus(window) : nullptr;
  if (focus == nullptr) return;
  if (WEBKIT_IS_WEB_VIEW(focus)) {
    if (const char* command = webkit_command(kind)) {
      webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(focus), command);
    }
    return;
  }
  const char* signal = nullptr;
  switch (kind) {
    case StandardItem::Cut:
      signal = "cut-clipboard";
      break;
    case StandardItem::Copy:
      signal = "copy-clipboard";
      break;
    case StandardItem::Paste:
      signal = "paste-clipboard";
      break;
    case StandardItem::SelectAll:
      if (GTK_IS_EDITABLE(focus)) {
        // An end of -1 means up to the last character.
        gtk_editable_select_region(GTK_EDITABLE(focus), 0, -1);
      } else if (has_signal(focus, "select-all")) {
        g_signal_emit_by_name(focus, "select-all", TRUE);
      }
      return;
    default:
      return;
  }
  if (has_signal(focus, signal)) g_signal_emit_by_name(focus, signal);
}

void on_item_activate(GtkMenuItem*, gpointer data) {
  const auto* activation = static_cast<const ItemActivation*>(data);
  activation->app.dispatch_menu_event(MenuEvent{activation->id});
}

// Minimize and the editing commands need the item's window and do nothing when target_window finds
// none. Quit needs no window and exits with code 0.
void on_standard_activate(GtkMenuItem* item, gpointer data) {
  const auto* activation = static_cast<const StandardActivation*>(data);
  switch (activation->kind) {
    case StandardItem::Minimize:
      if (GtkWindow* window = target_window(GTK_WIDGET(item))) gtk_window_iconify(window);
      break;
    case StandardItem::Quit:
      activation->app.exit(0);
      break;
    case StandardItem::Separator:
      break;
    default:
      run_editing_command(target_window(GTK_WIDGET(item)), activation->kind);
      break;
  }
}

// Shows the accelerator on the item's label and, only when a group is given, also binds it to the
// item's activate signal. One that gdk_accelerator has no key for is dropped, and the item stays
// usable without it.
void show_accelerator(GtkWidget* item, const std::optional<Accelerator>& accelerator,
                      GtkAccelGroup* accelerators) {
  if (!accelerator) return;
  auto key = gdk_accelerator(*accelerator);
  if (!key) return;
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
  if (label != nullptr && GTK_IS_ACCEL_LABEL(label)) {
    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key->first, key->second);
  }
  if (accelerators != nullptr) {
    gtk_widget_add_accelerator(item, "activate", accelerators, key->first, key->second,
                               GTK_ACCEL_VISIBLE);
  }
}

// The text is a plain label here, so "_" and "&" show as typed. make_standard_item reads them as
// mnemonics instead.
GtkWidget* make_item(const App& app, const MenuItem& model, GtkAccelGroup* accelerators) {
  GtkWidget* item = gtk_menu_item_new_with_label(model.text.c_str());
  gtk_widget_set_sensitive(item, model.enabled);
  show_accelerator(item, model.accelerator, accelerators);
  g_signal_connect_data(item, "activate", G_CALLBACK(on_item_activate),
                        new ItemActivation{app, model.id}, delete_boxed<ItemActivation>,
                        G_CONNECT_DEFAULT);
  return item;
}

GtkWidget* make_standard_item(const App& app, const StandardMenuItem& model,
                              GtkAccelGroup* accelerators) {
  // A separator has no text, accelerator or handler, so it leaves before any of these are set up.
  if (model.kind == StandardItem::Separator) return gtk_separator_menu_item_new();
  GtkWidget* item = gtk_menu_item_new_with_mnemonic(gtk_mnemonic_text(model.text).c_str());
  show_accelerator(item, model.accelerator, accelerators);
  g_signal_connect_data(item, "activate", G_CALLBACK(on_standard_activate),
                        new StandardActivation{app, model.kind}, delete_boxed<StandardActivation>,
                        G_CONNECT_DEFAULT);
  return item;
}

GtkWidget* make_submenu_item(const App& app, const Submenu& model, GtkAccelGroup* accelerators) {
  GtkWidget* item = gtk_menu_item_new_with_label(model.title.c_str());
  gtk_widget_set_sensitive(item, model.enabled);
  GObjectPtr<GtkWidget> submenu = realise_menu(app, model.entries, accelerators);
  // Attaching the submenu gives the item a reference of its own, so the submenu stays when the
  // local pointer lets go.
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu.get());
  return item;
}

// New widgets start floating; appending them hands that reference to the menu shell.
void append(GtkWidget* shell, GtkWidget* item) {
  gtk_widget_show(item);
  gtk_menu_shell_append(GTK_MENU_SHELL(shell), item);
}

}  // namespace

GObjectPtr<GtkWidget> realise_menu(const App& app, const std::vector<MenuEntry>& entries,
                                   GtkAccelGroup* accelerators) {
  auto menu = GObjectPtr<GtkWidget>::adopt(gtk_menu_new());
  if (accelerators != nullptr) gtk_menu_set_accel_group(GTK_MENU(menu.get()), accelerators);
  for (const MenuEntry& entry : entries) {
    // The last branch takes whatever is neither a MenuItem nor a StandardMenuItem, so a new kind
    // of entry that is no Submenu fails to compile here rather than being left out.
    GtkWidget* item = std::visit(
        [&](const auto& model) -> GtkWidget* {
          using M = std::decay_t<decltype(model)>;
          if constexpr (std::is_same_v<M, MenuItem>) {
            return make_item(app, model, accelerators);
          } else if constexpr (std::is_same_v<M, StandardMenuItem>) {
            return make_standard_item(app, model, accelerators);
          } else {
            return make_submenu_item(app, model, accelerators);
          }
        },
        entry.value);
    append(menu.get(), item);
  }
  return menu;
}

GtkWidget* realise_standard_item(const App& app, const StandardMenuItem& model,
                                 GtkAccelGroup* accelerators) {
  return make_standard_item(app, model, accelerators);
}

// The bar itself needs no accelerator group: the group is passed down to the items at every depth
// and bound there.
GObjectPtr<GtkWidget> realise_menu_bar(const App& app, const Menu& menu,
                                       GtkAccelGroup* accelerators) {
  auto bar = GObjectPtr<GtkWidget>::adopt(gtk_menu_bar_new());
  for (const Submenu& submenu : menu.submenus) {
    append(bar.get(), make_submenu_item(app, submenu, accelerators));
  }
  return bar;
}

// Modifier bits are translated one by one, then the key. Control and Shift with the character 'S'
// give GDK_CONTROL_MASK | GDK_SHIFT_MASK and the key value of 's'.
std::optional<std::pair<guint, GdkModifierType>> gdk_accelerator(const Accelerator& accelerator) {
  guint modifiers = 0;
  if ((accelerator.modifiers & kModifierControl) != 0) modifiers |= GDK_CONTROL_MASK;
  if ((accelerator.modifiers & kModifierShift) != 0) modifiers |= GDK_SHIFT_MASK;
  if ((accelerator.modifiers & kModifierAlt) != 0) modifiers |= GDK_MOD1_MASK;
  if ((accelerator.modifiers & kModifierSuper) != 0) modifiers |= GDK_SUPER_MASK;

  guint keyval = 0;
  if (const auto* c = std::get_if<char32_t>(&accelerator.key)) {
    // GTK matches accelerators on the lower-case key value of letters.
    keyval = gdk_keyval_to_lower(gdk_unicode_to_keyval(static_cast<guint32>(*c)));
  } else {
    // Must stay in the order of NamedKey from Tab on, as it is indexed by the distance from Tab: 0
    // is Tab, 1 is Return.
    static constexpr std::array<guint, 14> kNamed{
        GDK_KEY_Tab,    GDK_KEY_Return, GDK_KEY_Escape, GDK_KEY_BackSpace, GDK_KEY_Delete,
        GDK_KEY_Insert, GDK_KEY_Home,   GDK_KEY_End,    GDK_KEY_Page_Up,   GDK_KEY_Page_Down,
        GDK_KEY_Up,     GDK_KEY_Down,   GDK_KEY_Left,   GDK_KEY_Right,
    };
    auto index = static_cast<guint>(std::get<NamedKey>(accelerator.key));
    auto first_named = static_cast<guint>(NamedKey::Tab);
    // Values below Tab count up from F1, so index 4 gives GDK_KEY_F1 + 4, which is F5. This needs
    // the function keys to come first in NamedKey and without gaps.
    keyval = index < first_named ? GDK_KEY_F1 + index : kNamed.at(index - first_named);
  }
  if (keyval == 0 || keyval == GDK_KEY_VoidSymbol) return std::nullopt;
  return std::pair{keyval, static_cast<GdkModifierType>(modifiers)};
}

// Going byte by byte leaves UTF-8 text whole, since "&" and "_" do not occur inside a multi-byte
// character. "&Save_as && quit" becomes "_Save__as & quit".
std::string gtk_mnemonic_text(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        // Steps over the second "&" of the pair, so that "&&&x" gives "&_x": a literal "&", then a
        // mnemonic.
        ++i;
      } else {
        out += '_';
      }
    } else if (c == '_') {
      out += "__";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace shell
