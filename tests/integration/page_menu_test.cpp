// Menus that a hosted page builds, in a real web view under a real window manager: the window's
// menu bar and popups as GTK widgets, activation through those widgets and real X11 key events,
// the page's own handlers, the app-wide menu listeners, and the release of everything a page made
// when its document goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/platform/app_core.hpp"
#include "shell/platform/resource_table.hpp"
#include "shell/platform/window_menu_bar.hpp"
#include "tests/support/page_tools.hpp"
#include "tests/support/test_app.hpp"
#include "tests/support/widget_tools.hpp"

using namespace testing_support;

namespace {

constexpr const char* kPage = "https://zentrope.app/page";

// Collects what both sides see of an activation: the page's own handlers fill `window.__hits`,
// while the listener registered here fills `app_wide`. Tests wait for the page's side first, then
// compare both.
struct Client {
  shell::App app = launch_client();
  shell::Window main = *app.get_window("main");
  WebKitWebView* view = webview_of(main);
  std::vector<std::string> app_wide;  // ids every app-wide menu listener saw

  // The listener captures `this`, so a Client has to stay where it was built; the tests keep it as
  // a local variable.
  Client() {
    app.on_menu_event(
        [this](const shell::App&, const shell::MenuEvent& e) { app_wide.push_back(e.id); });
  }
  nlohmann::json eval(const std::string& script) { return page_value(view, script); }
  nlohmann::json call(const std::string& cmd, const std::string& args) {
    return call_from_page(view, cmd, args);
  }
  // Looked up on each call, so it follows menus being set, replaced and removed. Null means that
  // the window has no menu bar.
  GtkWidget* bar() const { return shell::window_menu_bar(*main.core()); }
  nlohmann::json hits() { return eval("window.__hits"); }
  // Handlers run in the page's own process, so a hit arrives some time after the widget was
  // activated.
  bool wait_for_hits(std::size_t n) { return wait_for_page_hits(view, n); }
};

// The label of an item: its own, or the one in the box of an icon item.
GtkLabel* label_of(GtkWidget* item) {
  // The child is borrowed from the item. An item without one, such as a separator, gives null,
  // which callers have to expect.
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(item));
  if (child == nullptr) return nullptr;
  if (GTK_IS_LABEL(child)) return GTK_LABEL(child);
  for (GtkWidget* w : children_of(child)) {
    if (GTK_IS_LABEL(w)) return GTK_LABEL(w);
  }
  return nullptr;
}

std::string text_of(GtkWidget* item) {
  // Tested first, because a separator has no label and would otherwise look like an item with an
  // empty text.
  if (GTK_IS_SEPARATOR_MENU_ITEM(item)) return "---";
  GtkLabel* label = label_of(item);
  return label != nullptr ? gtk_label_get_text(label) : "";
}

// Works for a menu bar as well as for a menu, and keeps the order of the items, so one comparison
// checks both texts and positions.
std::vector<std::string> texts_of(GtkWidget* shell) {
  std::vector<std::string> out;
  for (GtkWidget* item : children_of(shell)) out.push_back(text_of(item));
  return out;
}

GtkWidget* item_texted(GtkWidget* shell, const std::string& text) {
  for (GtkWidget* item : children_of(shell)) {
    if (text_of(item) == text) return item;
  }
  // Records the failure without ending the test, and the caller gets null. If several items share
  // a text, the first one is returned.
  ADD_FAILURE() << "no item " << text;
  return nullptr;
}

GtkWidget* submenu_of(GtkWidget* item) {
  return gtk_menu_item_get_submenu(GTK_MENU_ITEM(item));
}

// Runs a program of the test world with an argument vector and waits for it.
bool run(std::vector<std::string> argv) {
  std::vector<char*> args;
  // By reference, so that the pointers lead into the strings of `argv`, which live until the call
  // is over. Copies would be gone after each round.
  for (auto& a : argv) args.push_back(a.data());
  // The spawn function finds the end of the arguments by this null pointer.
  args.push_back(nullptr);
  int status = 0;
  // Blocks without running the main loop, so keys sent by the program are handled only when the
  // test spins afterwards.
  gboolean ok = g_spawn_sync(nullptr, args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                             nullptr, nullptr, &status, nullptr);
  // The status means something only if the program could be started, hence the order. Anything but
  // a normal exit with 0 counts as failure.
  return ok && g_spawn_check_wait_status(status, nullptr);
}

// Simulated keys go to whichever window has the focus, so this waits until the window manager has
// really made the window active. A failed assertion here leaves only this helper, not the calling
// test.
void focus(Client& c) {
  ASSERT_TRUE(c.main.focus());
  ASSERT_TRUE(spin_until([&] { return gtk_window_is_active(gtk_window_of(c.main)) != FALSE; }));
}

// The page's popup menu while it shows.
GtkWidget* shown_popup() {
  GtkWidget* found = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* node = toplevels; node != nullptr; node = node->next) {
    auto* window = static_cast<GtkWindow*>(node->data);
    // GTK shows a menu inside a popup window of its own. Windows that are not mapped are passed
    // over, so a menu that was shown before and is now hidden does not count.
    if (gtk_window_get_window_type(window) != GTK_WINDOW_POPUP ||
        !gtk_widget_get_mapped(GTK_WIDGET(window))) {
      continue;
    }
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
    if (child != nullptr && GTK_IS_MENU(child)) found = child;
  }
  // Only the list is freed; the windows in it are not owned by the caller.
  g_list_free(toplevels);
  return found;
}

// Where a widget's top-left corner is on the screen.
std::pair<int, int> screen_origin(GtkWidget* widget) {
  // The widget must be realized, since its GdkWindow is what gets asked for the position.
  int x = 0, y = 0;
  gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
  GtkAllocation a;
  gtk_widget_get_allocation(widget, &a);
  // A widget without a window of its own draws on its parent's, so the origin found is the
  // parent's and the widget's offset within it has to be added.
  if (!gtk_widget_get_has_window(widget)) {
    x += a.x;
    y += a.y;
  }
  return {x, y};
}

// The menu of the tests below: a submenu with a plain item carrying an application-menu id, an
// item with an accelerator, a check item, a separator and a nested submenu; every item records
// its activations in window.__hits.
constexpr const char* kBuildMenu = R"JS((async () => {
  window.__hits = [];
  const hit = e => __hits.push(e.checked === undefined ? e.id : e.id + ':' + e.checked);
  window.__recorded = 0;
  await __SHELL__.event.listen('record-toggle', () => { window.__recorded++; });
  const menu = await __SHELL__.menu.new({items: [
    {kind: 'Submenu', text: 'Studio', items: [
      {id: 'm6', text: 'Record', action: hit},
      {id: 'play', text: 'Play', accelerator: 'CmdOrCtrl+Shift+P', action: hit},
      {kind: 'Check', id: 'loop', text: 'Loop', checked: true, action: hit},
      {kind: 'Predefined', item: 'Separator'},
      {kind: 'Submenu', text: 'More', items: [{id: 'deep', text: 'Deep', action: hit}]},
    ]},
  ]});
  window.__menu = menu;
  const studio = (await menu.items())[0];
  window.__studio = studio;
  window.__items = await studio.items();
  return menu.rid;
})())JS";

}  // namespace

// Follows one menu through its life: shown, activated, changed and rearranged. The widgets are
// read directly after each page call, without waiting, so a call must not resolve before its
// change is visible.
TEST(OnlinePageMenus, AWindowMenuShowsThePagesItemsAndTheirChangesAndActivationReachesEveryone) {
  Client c;
  ASSERT_TRUE(go(c.view, kPage)) << current_uri(c.view);
  EXPECT_EQ(c.bar(), nullptr);  // the client itself shows no menu bar
  ASSERT_TRUE(c.eval(kBuildMenu).is_number());
  EXPECT_EQ(c.eval("__menu.setAsWindowMenu()"), nullptr);

  GtkWidget* bar = c.bar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(gtk_widget_get_visible(bar));
  EXPECT_EQ(texts_of(bar), (std::vector<std::string>{"Studio"}));
  GtkWidget* studio = submenu_of(children_of(bar)[0]);
  ASSERT_NE(studio, nullptr);
  EXPECT_EQ(texts_of(studio), (std::vector<std::string>{"Record", "Play", "Loop", "---", "More"}));
  EXPECT_EQ(texts_of(submenu_of(item_texted(studio, "More"))), (std::vector<std::string>{"Deep"}));
  guint key = 0;
  GdkModifierType mods{};
  // "CmdOrCtrl" has to come out as Control here, and the key as the lower-case p, with Shift kept
  // among the modifiers.
  gtk_accel_label_get_accel(GTK_ACCEL_LABEL(label_of(item_texted(studio, "Play"))), &key, &mods);
  EXPECT_EQ(key, static_cast<guint>(GDK_KEY_p));
  EXPECT_EQ(mods, GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  GtkWidget* loop = item_texted(studio, "Loop");
  ASSERT_TRUE(GTK_IS_CHECK_MENU_ITEM(loop));
  EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(loop)));

  // Activation through the widgets: the page's handler with the item's id, the app-wide
  // listeners, and for "m6" the application menu's action, which raises "record-toggle".
  gtk_menu_item_activate(GTK_MENU_ITEM(item_texted(studio, "Record")));
  // The item starts out checked, so activating it turns it off: the page is told "loop:false",
  // while the app-wide listener records the id alone.
  gtk_menu_item_activate(GTK_MENU_ITEM(loop));
  gtk_menu_item_activate(
      GTK_MENU_ITEM(item_texted(submenu_of(item_texted(studio, "More")), "Deep")));
  ASSERT_TRUE(c.wait_for_hits(3));
  EXPECT_EQ(c.hits(), (nlohmann::json{"m6", "loop:false", "deep"}));
  EXPECT_EQ(c.app_wide, (std::vector<std::string>{"m6", "loop", "deep"}));
  // Waited for separately: this event does not come through the item's handler, so it may arrive
  // after the three hits.
  EXPECT_TRUE(spin_until([&] { return c.eval("window.__recorded") == 1; }));
  // `__items` follows the order of the menu: 0 Record, 1 Play, 2 Loop, 3 the separator, 4 More.
  // The page must see the state that the click on the widget produced.
  EXPECT_EQ(c.eval("__items[2].isChecked()"), false);

  // The page's changes show on the widgets at once.
  EXPECT_EQ(c.eval("(async () => { await __items[0].setText('Record take');"
                   " await __items[1].setEnabled(false); await __items[2].setChecked(true);"
                   " return [await __items[0].text(), await __items[1].isEnabled()]; })()"),
            (nlohmann::json{"Record take", false}));
  EXPECT_EQ(texts_of(studio)[0], "Record take");
  EXPECT_FALSE(gtk_widget_get_sensitive(item_texted(studio, "Play")));
  EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(loop)));
  // Turning a check item on from the page is not an activation.
  spin_for(200ms);
  // An unwanted hit could only come late, so the count is checked after the pause. It is still the
  // three from above.
  EXPECT_EQ(c.hits().size(), 3u);

  // Items added and removed while the menu shows.
  EXPECT_EQ(c.eval("__studio.insert({id: 'stop', text: 'Stop', action: e => __hits.push(e.id)}, 1)"
                   ".then(added => added.map(i => i.id))"),
            (nlohmann::json{"stop"}));
  EXPECT_EQ(texts_of(studio),
            (std::vector<std::string>{"Record take", "Stop", "Play", "Loop", "---", "More"}));
  // With Stop inserted at 1, the separator has moved from 3 to 4. The positions are those of the
  // menu now, not those of the `__items` list taken earlier.
  EXPECT_EQ(c.eval("__studio.removeAt(4).then(i => i.kind)"), "Predefined");
  // Removes by handle and then finds an item by id, so neither depends on positions that have
  // shifted.
  EXPECT_EQ(c.eval("__studio.remove(__items[0]).then(() => __studio.get('stop'))"
                   ".then(i => i.text())"),
            "Stop");
  EXPECT_EQ(texts_of(studio), (std::vector<std::string>{"Stop", "Play", "Loop", "More"}));
  gtk_menu_item_activate(GTK_MENU_ITEM(item_texted(studio, "Stop")));
  // An item added while the menu is showing must have its handler connected like the original
  // ones.
  ASSERT_TRUE(c.wait_for_hits(4));
  EXPECT_EQ(c.hits()[3], "stop");
}

// Four key presses are sent and two may count: the first Ctrl+Shift+P and the first Alt+F7.
TEST(OnlinePageMenus, AcceleratorsOfTheWindowMenuAnswerRealKeys) {
  Client c;
  ASSERT_TRUE(go(c.view, kPage)) << current_uri(c.view);
  ASSERT_TRUE(c.eval(kBuildMenu).is_number());
  ASSERT_EQ(c.eval("__menu.setAsWindowMenu()"), nullptr);
  // Needed before the first key is sent, or the keys could go to another window.
  focus(c);
  ASSERT_TRUE(run({"xdotool", "key", "ctrl+shift+p"}));
  ASSERT_TRUE(c.wait_for_hits(1));
  EXPECT_EQ(c.hits(), (nlohmann::json{"play"}));

  // A new accelerator replaces the old one; without one the keys do nothing.
  ASSERT_EQ(c.eval("__items[1].setAccelerator('Alt+F7')"), nullptr);
  // The old keys are sent before the new ones. If they still worked, there would be an extra hit,
  // which the exact list at the end would show.
  ASSERT_TRUE(run({"xdotool", "key", "ctrl+shift+p"}));
  ASSERT_TRUE(run({"xdotool", "key", "alt+F7"}));
  ASSERT_TRUE(c.wait_for_hits(2));
  ASSERT_EQ(c.eval("__items[1].setAccelerator(null)"), nullptr);
  ASSERT_TRUE(run({"xdotool", "key", "alt+F7"}));
  // Gives a wrong activation time to arrive; without the pause the check below could pass too
  // early.
  spin_for(300ms);
  EXPECT_EQ(c.hits(), (nlohmann::json{"play", "play"}));
  EXPECT_EQ(c.app_wide, (std::vector<std::string>{"play", "play"}));
}

TEST(OnlinePageMenus, PopupsShowWhereAskedAndTheirItemsAnswerTheKeyboard) {
  Client c;
  ASSERT_TRUE(go(c.view, kPage)) << current_uri(c.view);
  ASSERT_TRUE(c.eval(kBuildMenu).is_number());
  focus(c);

  EXPECT_EQ(c.eval("__studio.popup({x: 40, y: 50})"), nullptr);
  // The popup appears only once the window system has mapped it, so a resolved call is not enough
  // to go on with.
  ASSERT_TRUE(spin_until([] { return shown_popup() != nullptr; }));
  GtkWidget* popup = shown_popup();
  EXPECT_EQ(texts_of(popup), (std::vector<std::string>{"Record", "Play", "Loop", "---", "More"}));
  auto [view_x, view_y] = screen_origin(GTK_WIDGET(c.view));
  // The menu's toplevel is measured because that is the window placed on the screen. Both origins
  // are screen coordinates, so their difference is the position within the page.
  auto [menu_x, menu_y] = screen_origin(gtk_widget_get_toplevel(popup));
  EXPECT_NEAR(menu_x, view_x + 40, 8);
  EXPECT_NEAR(menu_y, view_y + 50, 8);
  // Real keys: the first item, then the menu is gone.
  ASSERT_TRUE(run({"xdotool", "key", "Down", "Return"}));
  ASSERT_TRUE(c.wait_for_hits(1));
  EXPECT_EQ(c.hits(), (nlohmann::json{"m6"}));
  EXPECT_TRUE(spin_until([] { return shown_popup() == nullptr; }));

  // At the pointer.
  ASSERT_TRUE(
      run({"xdotool", "mousemove", std::to_string(view_x + 300), std::to_string(view_y + 200)}));
  // Lets the pointer's move be handled before the popup is opened at it.
  spin_for(100ms);
  EXPECT_EQ(c.eval("__menu.popup()"), nullptr);
  ASSERT_TRUE(spin_until([] { return shown_popup() != nullptr; }));
  auto [pointer_menu_x, pointer_menu_y] = screen_origin(gtk_widget_get_toplevel(shown_popup()));
  EXPECT_NEAR(pointer_menu_x, view_x + 300, 8);
  EXPECT_NEAR(pointer_menu_y, view_y + 200, 8);
  // The whole menu is shown this time, so its single top-level entry appears, not the contents of
  // the submenu.
  EXPECT_EQ(texts_of(shown_popup()), (std::vector<std::string>{"Studio"}));
  ASSERT_TRUE(run({"xdotool", "key", "Escape"}));
  EXPECT_TRUE(spin_until([] { return shown_popup() == nullptr; }));
  // Escape closes the menu without activating anything, so the one hit is from the popup before.
  EXPECT_EQ(c.hits().size(), 1u);

  // A position is in the page's CSS pixels, which the zoom makes larger.
  ASSERT_TRUE(c.main.set_zoom(1.5));
  EXPECT_EQ(c.eval("__menu.popup({x: 40, y: 60})"), nullptr);
  ASSERT_TRUE(spin_until([] { return shown_popup() != nullptr; }));
  auto [zoomed_x, zoomed_y] = screen_origin(gtk_widget_get_toplevel(shown_popup()));
  // At a zoom of 1.5 the asked position 40,60 is 40 x 1.5 = 60 and 60 x 1.5 = 90 screen pixels
  // from the corner of the view.
  EXPECT_NEAR(zoomed_x, view_x + 60, 8);
  EXPECT_NEAR(zoomed_y, view_y + 90, 8);
  ASSERT_TRUE(run({"xdotool", "key", "Escape"}));
  EXPECT_TRUE(spin_until([] { return shown_popup() == nullptr; }));
}

// The registry's count of open resources shows whether all was released, as the test opens nothing
// outside the page. A new document and a destroyed window are tried in turn, each after building
// the menu again.
TEST(OnlinePageMenus, ANewDocumentOrAClosedWindowTakesDownWhatThePageMade) {
  Client c;
  ASSERT_TRUE(go(c.view, kPage)) << current_uri(c.view);
  auto menu = c.eval(kBuildMenu);
  ASSERT_TRUE(menu.is_number());
  ASSERT_EQ(c.eval("__menu.setAsWindowMenu()"), nullptr);
  // Adds a resource of another kind that is in no menu, so taking down the menu alone would not
  // bring the count to zero. 2 x 2 pixels need the 16 bytes.
  ASSERT_EQ(c.eval("__SHELL__.image.new(new Uint8Array(16), 2, 2).then(i => i.rid > 0)"), true);
  // Reached through the app, not the window, so it can still be asked after the window has been
  // destroyed below.
  auto& registry = shell::ResourceTable::of(c.app).registry();
  EXPECT_GT(registry.open_count(), 0u);
  ASSERT_NE(c.bar(), nullptr);

  // A same-document navigation keeps the document and what it made.
  ASSERT_TRUE(c.eval("(history.pushState({}, '', '/page/other'), 0)") == 0);
  // Gives a mistaken release time to happen before the menu bar is looked for.
  spin_for(200ms);
  EXPECT_NE(c.bar(), nullptr);

  ASSERT_TRUE(go(c.view, "https://zentrope.app/another")) << current_uri(c.view);
  EXPECT_EQ(c.bar(), nullptr);
  EXPECT_EQ(registry.open_count(), 0u);
  // The id from the old document is tried from the new one. It must be reported as closed, which
  // differs from the answer for an id that never existed, and it must not have gone to something
  // new.
  std::string rid = std::to_string(menu.get<std::uint64_t>());
  EXPECT_EQ(c.call("plugin:menu|items", "{rid: " + rid + "}"),
            (nlohmann::json{{"ok", false}, {"value", "resource " + rid + " is closed"}}));

  // The window itself.
  ASSERT_TRUE(c.eval(kBuildMenu).is_number());
  ASSERT_EQ(c.eval("__menu.setAsWindowMenu()"), nullptr);
  EXPECT_GT(registry.open_count(), 0u);
  gtk_widget_destroy(GTK_WIDGET(gtk_window_of(c.main)));
  // Checked without spinning, so the release has to be finished when the destroy call returns.
  // From here on the view must not be used.
  EXPECT_EQ(registry.open_count(), 0u);
}

// Builds one resource of each kind needed and gives its id to commands that do not fit it. The
// messages are compared in full because pages get to see them.
TEST(OnlinePageMenus, WrongIdsKindsAndArgumentsAreClearErrors) {
  Client c;
  ASSERT_TRUE(go(c.view, kPage)) << current_uri(c.view);
  ASSERT_TRUE(c.eval(kBuildMenu).is_number());
  // Reads an id from the page as text, ready to be pasted into both the arguments and the expected
  // message.
  auto rid = [&](const std::string& expr) { return std::to_string(c.eval(expr).get<int>()); };
  std::string menu = rid("__menu.rid"), studio = rid("__studio.rid"), item = rid("__items[0].rid"),
              separator = rid("__items[3].rid"), more = rid("__items[4].rid");
  std::string image = rid("__SHELL__.image.new(new Uint8Array(4), 1, 1).then(i => i.rid)");
  // Made and closed again, for an id that was once valid. It stands beside 99999 in the table,
  // which was never given out, and the two have different messages.
  std::string closed =
      rid("__SHELL__.menu.new({kind: 'MenuItem', text: 'x'})"
          ".then(i => i.close().then(() => i.rid))");
  // `args` is evaluated in the page, which is why a case can say innerHeight + 20 for a point just
  // below it. Putting the Studio submenu into More, which it holds, would make a loop and is
  // refused. Errors inside nested items name the place, as in items[0].items[0].
  struct Case {
    std::string cmd, args, error;
  } cases[] = {
      {"items", "{rid: " + closed + "}", "resource " + closed + " is closed"},
      {"items", "{rid: 99999}", "no resource has the id 99999"},
      {"items", "{rid: " + item + "}", "resource " + item + " (MenuItem) is not a menu or submenu"},
      {"text", "{rid: " + image + "}", "resource " + image + " (Image) is not an item with a text"},
      {"text", "{rid: " + menu + "}", "resource " + menu + " (Menu) is not an item with a text"},
      {"set_text", "{rid: " + separator + ", text: 'x'}",
       "resource " + separator + " (Predefined) is not an item with a text"},
      {"set_checked", "{rid: " + item + ", checked: true}",
       "resource " + item + " (MenuItem) is not a check item"},
      {"set_as_window_menu", "{rid: " + studio + "}",
       "resource " + studio + " (Submenu) is not a menu"},
      {"set_as_window_menu", "{rid: " + menu + ", window: 'other'}",
       "invalid args `window` for command `set_as_window_menu`: a page can only use its own "
       "window (main), not other"},
      {"text", "{}", "command text missing required key rid"},
      {"set_text", "{rid: " + item + ", text: 3}",
       "invalid args `text` for command `set_text`: invalid type: integer `3`, expected a string"},
      {"insert", "{rid: " + studio + ", items: [], position: 9}",
       "invalid args `position` for command `insert`: position 9 is past the end of the menu (5 "
       "items)"},
      {"append", "{rid: " + more + ", items: [" + studio + "]}",
       "resource " + studio + " holds menu " + more + ", so it cannot go into it"},
      {"append", "{rid: " + studio + ", items: [" + item + "]}",
       "resource " + item + " is in menu " + studio + " already"},
      {"append", "{rid: " + studio + ", items: [" + menu + "]}",
       "resource " + menu + " (Menu) is not a menu item (at items[0])"},
      {"set_accelerator", "{rid: " + item + ", accelerator: 'Ctrl+Nope'}",
       "invalid args `accelerator` for command `set_accelerator`: \"Ctrl+Nope\" is not an "
       "accelerator"},
      {"set_accelerator", "{rid: " + item + "}",
       "command set_accelerator missing required key accelerator"},
      {"new", "{kind: 'Menu', items: [{kind: 'Submenu', text: 'a', items: [{kind: 'Check'}]}]}",
       "command new missing required key text (at items[0].items[0])"},
      {"new", "{kind: 'Menu', items: [{kind: 'Menu'}]}",
       "invalid args `kind` for command `new`: a Menu is not an item; use a Submenu (at "
       "items[0])"},
      {"new", "{kind: 'Tray'}",
       "invalid args `kind` for command `new`: unknown kind \"Tray\"; expected Menu, Submenu, "
       "MenuItem, Check, Icon or Predefined"},
      {"new", "{kind: 'Predefined', item: 'About'}",
       "invalid args `item` for command `new`: unknown predefined item \"About\"; expected one of "
       "Separator, Undo, Redo, Cut, Copy, Paste, SelectAll, Minimize, Quit"},
      {"new", "{kind: 'Icon', text: 'i', icon: " + item + "}",
       "resource " + item + " (MenuItem) is not an image"},
      {"popup", "{rid: " + menu + ", at: {x: 1e9, y: 0}}",
       "invalid args `at` for command `popup`: the position is not in the window"},
      {"popup", "{rid: " + menu + ", at: {x: -5, y: 10}}",
       "the popup position is outside the page"},
      {"popup", "{rid: " + menu + ", at: {x: 10, y: innerHeight + 20}}",
       "the popup position is outside the page"},
      {"set_as_help_menu_for_nsapp", "{rid: " + menu + "}",
       "resource " + menu + " (Menu) is not a submenu"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(c.call("plugin:menu|" + k.cmd, k.args),
              (nlohmann::json{{"ok", false}, {"value", k.error}}))
        << k.cmd << " " << k.args;
  }
  // A failed call leaves nothing behind.
  auto open = shell::ResourceTable::of(c.app).registry().open_count();
  // The first item is valid and the second lacks its text, so whatever was made for the first has
  // to be released again. The count is compared with the one before, not with zero, because the
  // menu built above is still open.
  ASSERT_FALSE(c.call("plugin:menu|new",
                      "{kind: 'Menu', items: [{kind: 'MenuItem', text: 'a'}, "
                      "{kind: 'Check'}]}")["ok"]);
  EXPECT_EQ(shell::ResourceTable::of(c.app).registry().open_count(), open);
  // Closing twice is an error like any other use of a closed id, not silently accepted.
  EXPECT_EQ(c.call("plugin:resources|close", "{rid: " + closed + "}"),
            (nlohmann::json{{"ok", false}, {"value", "resource " + closed + " is closed"}}));
}

TEST(OnlinePageMenus, TheDefaultMenuAndTheCommandsOfOtherSystemsAnswerAsOnThisDesktop) {
  Client c;
  ASSERT_TRUE(go(c.view, kPage)) << current_uri(c.view);
  // Asks for the raw description rather than the finished objects. Of each predefined item's id
  // only the part before the first dash is compared.
  auto described = c.eval(
      "__SHELL__.invoke('plugin:menu|create_default').then(d => ({kinds: d.items.map(i => i.kind),"
      " items: d.items.map(i => i.items.map(x => x.kind === 'Predefined' ? x.id.split('-')[0] : "
      "x.kind))}))");
  EXPECT_EQ(described["kinds"], (nlohmann::json{"Submenu", "Submenu", "Submenu"}));
  // One entry in File, eight in Edit and one in Window. json(8, "predefined") is a list of eight
  // equal strings; the separators are predefined items too and are among the eight.
  EXPECT_EQ(described["items"],
            (nlohmann::json{{"predefined"}, nlohmann::json(8, "predefined"), {"predefined"}}));
  // The two NSApp calls have to resolve without an error here. The menu is kept on `window`
  // because the steps below set it and close it.
  ASSERT_EQ(
      c.eval("(async () => { const m = await __SHELL__.menu.createDefault();"
             " const subs = await m.items();"
             " await subs[1].setAsHelpMenuForNSApp(); await subs[2].setAsWindowsMenuForNSApp();"
             " window.__default = m; return Promise.all(subs.map(s => s.text())); })()"),
      (nlohmann::json{"File", "Edit", "Window"}));
  // Null because no application menu was set before. The page has no window menu at this point, so
  // the window shows the application's.
  ASSERT_EQ(c.eval("__default.setAsAppMenu()"), nullptr);
  GtkWidget* bar = c.bar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(texts_of(bar), (std::vector<std::string>{"File", "Edit", "Window"}));
  EXPECT_EQ(texts_of(submenu_of(children_of(bar)[1])),
            (std::vector<std::string>{"Undo", "Redo", "---", "Cut", "Copy", "Paste", "---",
                                      "Select All"}));
  // A window menu of the page wins over the application's; the call hands back the one before.
  ASSERT_TRUE(c.eval("__SHELL__.menu.new({items: [{kind: 'Submenu', text: 'Own', items: []}]})"
                     ".then(m => m.setAsWindowMenu()).then(prev => prev)")
                  .is_null());
  // The bar is looked up anew, since the pointer taken earlier may not outlive the change of menu.
  EXPECT_EQ(texts_of(c.bar()), (std::vector<std::string>{"Own"}));
  // The application menu was still set while the window menu covered it, so setting it again hands
  // back that same menu.
  EXPECT_EQ(c.eval("__default.setAsAppMenu().then(prev => prev.kind)"), "Menu");
  // A replaced menu that the page has closed comes back as nothing, not as a new handle.
  EXPECT_EQ(c.eval("__default.close().then(() => __SHELL__.menu.new({items: []}))"
                   ".then(m => m.setAsAppMenu())"),
            nullptr);
}
