// Menu models realised as GTK widgets. An activated text item reaches every app-wide menu
// listener through App::dispatch_menu_event; standard items act on their own (edit commands on
// the focused widget or web view, minimise, quit). Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/app.hpp"
#include "shell/core/accelerator.hpp"
#include "shell/core/menu_model.hpp"
#include "shell/platform/gobject_ptr.hpp"

namespace shell {

// A GtkMenuBar of the menu's submenus. With an accelerator group the accelerators also take
// effect in the window the group is attached to; without one they are only shown.
GObjectPtr<GtkWidget> realise_menu_bar(const App& app, const Menu& menu,
                                       GtkAccelGroup* accelerators = nullptr);

// A GtkMenu of the entries, for popups such as the tray's.
GObjectPtr<GtkWidget> realise_menu(const App& app, const std::vector<MenuEntry>& entries,
                                   GtkAccelGroup* accelerators = nullptr);

// One standard item's widget (new, floating): it acts on its own when activated.
GtkWidget* realise_standard_item(const App& app, const StandardMenuItem& model,
                                 GtkAccelGroup* accelerators = nullptr);

// The GDK key and modifiers of an accelerator; nothing for a key GDK has no key value for.
std::optional<std::pair<guint, GdkModifierType>> gdk_accelerator(const Accelerator& accelerator);

// A text with "&" mnemonics ("&&" a literal "&") in GTK's form ("_" mnemonics, "__" a literal "_").
std::string gtk_mnemonic_text(std::string_view text);

}  // namespace shell
