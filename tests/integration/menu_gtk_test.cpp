// Menu models realised as GTK widgets: activation reaches the app-wide menu listeners, and the
// standard items act on the focused widget. Needs a display.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "shell/platform/app_core.hpp"
#include "shell/platform/menu_gtk.hpp"
#include "src/menu/action_registry.hpp"
#include "src/menu/app_menu_builder.hpp"
#include "tests/support/widget_tools.hpp"

namespace shell {
namespace {

using testing_support::children_of;

GtkWidget* submenu_of(GtkWidget* item) {
  return gtk_menu_item_get_submenu(GTK_MENU_ITEM(item));
}

// Gives the label as it was set, with the mnemonic's underscore, so tests look for "Cu_t" and not
// "Cut".
std::string label_of(GtkWidget* item) {
  return gtk_menu_item_get_label(GTK_MENU_ITEM(item));
}

// Returns the first match, or null when no item has the label. Separators are passed over because
// they have no text to compare.
GtkWidget* item_labelled(GtkWidget* menu, std::string_view label) {
  for (GtkWidget* item : children_of(menu)) {
    if (GTK_IS_SEPARATOR_MENU_ITEM(item)) continue;
    if (label_of(item) == label) return item;
  }
  return nullptr;
}

// The registry ends with this function, and the model returned is used without it. A failed build
// makes `value()` throw, which fails the calling test.
Menu app_menu_model() {
  zentrope_desktop_lib::menu::ActionRegistry registry;
  return zentrope_desktop_lib::menu::build_menu_model(default_menu_factory(), registry).value();
}

class MenuGtk : public testing::Test {
 protected:
  // gtest builds the fixture anew for each test, so listeners and an exit request recorded in one
  // core don't reach the next test.
  App app{std::make_shared<AppCore>()};
};

TEST_F(MenuGtk, RealisesTheModelWithMnemonicsAndAcceleratorLabels) {
  GObjectPtr<GtkWidget> bar = realise_menu_bar(app, app_menu_model());
  std::vector<std::string> titles;
  for (GtkWidget* item : children_of(bar.get())) titles.push_back(label_of(item));
  EXPECT_EQ(titles,
            (std::vector<std::string>{"Zentrope", "File", "Edit", "View", "Go", "Tools", "Modes",
                                      "Learn", "Language", "Community", "Account", "Help"}));

  // The fixed positions here and below follow the title list just checked: 2 is Edit, 3 is View
  // and 10 is Account.
  GtkWidget* edit = submenu_of(children_of(bar.get())[2]);
  GtkWidget* cut = item_labelled(edit, "Cu_t");
  ASSERT_NE(cut, nullptr);
  EXPECT_TRUE(gtk_menu_item_get_use_underline(GTK_MENU_ITEM(cut)));

  GtkWidget* account = submenu_of(children_of(bar.get())[10]);
  GtkWidget* profile = item_labelled(account, "Profile & Dashboard");
  ASSERT_NE(profile, nullptr);
  // This label has an ampersand but no mnemonic. It must appear as written, so underline handling
  // stays off for it.
  EXPECT_FALSE(gtk_menu_item_get_use_underline(GTK_MENU_ITEM(profile)));

  GtkWidget* view = submenu_of(children_of(bar.get())[3]);
  GtkWidget* zoom_in = item_labelled(view, "Zoom In");
  ASSERT_NE(zoom_in, nullptr);
  guint key = 0;
  GdkModifierType mods{};
  // A menu item holds its text in a child widget, here an accelerator label, and the shortcut is
  // read from that. It comes back as separate key and modifiers: Ctrl and plus.
  gtk_accel_label_get_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(zoom_in))), &key, &mods);
  EXPECT_EQ(key, static_cast<guint>(GDK_KEY_plus));
  EXPECT_EQ(mods, GDK_CONTROL_MASK);
}

TEST_F(MenuGtk, ActivatingATextItemReachesEveryMenuListenerWithItsId) {
  std::vector<std::string> first, second;
  app.on_menu_event([&first](const App&, const MenuEvent& e) { first.push_back(e.id); });
  app.on_menu_event([&second](const App&, const MenuEvent& e) { second.push_back(e.id); });

  GObjectPtr<GtkWidget> bar = realise_menu_bar(app, app_menu_model());
  GtkWidget* file = submenu_of(children_of(bar.get())[1]);
  // Emits the item's activation directly, so the menu needs neither a window nor a pointer. The
  // order, m6 before m4, is the one both listeners must record.
  gtk_menu_item_activate(GTK_MENU_ITEM(item_labelled(file, "Start / Stop Recording")));
  gtk_menu_item_activate(GTK_MENU_ITEM(item_labelled(file, "New Project")));

  EXPECT_EQ(first, (std::vector<std::string>{"m6", "m4"}));
  EXPECT_EQ(second, first);
}

TEST_F(MenuGtk, EditItemsActOnTheFocusedEntryOfTheMenusWindow) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GObjectPtr<GtkWidget> bar = realise_menu_bar(app, app_menu_model());
  GtkWidget* source = gtk_entry_new();
  GtkWidget* target = gtk_entry_new();
  gtk_entry_set_text(GTK_ENTRY(source), "zentrope");
  // The bar has to be inside the window, since the edit items look for the focused widget in the
  // window their menu belongs to.
  gtk_container_add(GTK_CONTAINER(box), bar.get());
  gtk_container_add(GTK_CONTAINER(box), source);
  gtk_container_add(GTK_CONTAINER(box), target);
  gtk_container_add(GTK_CONTAINER(window), box);
  gtk_widget_show_all(window);
  GtkWidget* edit = submenu_of(children_of(bar.get())[2]);

  gtk_widget_grab_focus(source);
  // Focusing an entry can select its text by itself. Clearing the selection first makes sure that
  // the range found below comes from the menu item.
  gtk_editable_select_region(GTK_EDITABLE(source), 0, 0);
  gtk_menu_item_activate(GTK_MENU_ITEM(item_labelled(edit, "Select _All")));
  int start = -1, end = -1;
  gtk_editable_get_selection_bounds(GTK_EDITABLE(source), &start, &end);
  EXPECT_EQ(start, 0);
  // "zentrope" has 8 characters, and the end of a selection is exclusive.
  EXPECT_EQ(end, 8);

  // Copying must come before the focus moves, because it takes the selection of the entry focused
  // at that moment.
  gtk_menu_item_activate(GTK_MENU_ITEM(item_labelled(edit, "_Copy")));
  gtk_widget_grab_focus(target);
  gtk_menu_item_activate(GTK_MENU_ITEM(item_labelled(edit, "_Paste")));
  // Pasting requests the clipboard's text and gets it through the main loop, so the loop is turned
  // by hand, for at most 200 rounds of 5 ms, about a second.
  for (int i = 0; i < 200 && std::string(gtk_entry_get_text(GTK_ENTRY(target))).empty(); ++i) {
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(5000);
  }
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(target)), "zentrope");
  // GTK itself keeps a toplevel window alive, so it has to be destroyed explicitly; the entries
  // and the box go with it.
  gtk_widget_destroy(window);
}

TEST_F(MenuGtk, QuitAsksTheApplicationToExitWithStatusZero) {
  GObjectPtr<GtkWidget> bar = realise_menu_bar(app, app_menu_model());
  GtkWidget* quit = item_labelled(submenu_of(children_of(bar.get())[0]), "_Quit");
  ASSERT_NE(quit, nullptr);
  gtk_menu_item_activate(GTK_MENU_ITEM(quit));
  // The request is posted to the main loop.
  for (int i = 0; i < 200 && !app.core()->exiting; ++i) g_main_context_iteration(nullptr, FALSE);
  EXPECT_TRUE(app.core()->exiting);
  EXPECT_EQ(app.core()->exit_code, 0);
}

}  // namespace
}  // namespace shell

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // gtest has taken its own flags out of the arguments by now. Unlike gtk_init, this call reports
  // a missing display instead of ending the process, so a clear message and a failing status can
  // follow.
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
