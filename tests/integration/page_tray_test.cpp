// Trays that a hosted page makes, as a desktop panel meets them: each registers with a stand-in
// StatusNotifierWatcher on the test bus, its menu (one of the page's menus) is read and clicked
// over dbusmenu, and activations reach the page's own handlers and the client's menu handling. A
// page reaches only its own trays, never the client's "main-tray", and cannot choose where icon
// files are written.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/platform/resource_table.hpp"
#include "shell/platform/tray.hpp"
#include "shell/platform/tray_resource.hpp"
#include "tests/support/page_tools.hpp"
#include "tests/support/status_notifier.hpp"
#include "tests/support/test_app.hpp"
#include "tests/support/test_images.hpp"

using namespace testing_support;

namespace {

constexpr const char* kPage = "https://zentrope.app/page";

// The client on a service page, with its own tray on the stand-in watcher.
struct Client {
  StandInWatcher watcher;
  shell::App app = launch_client();
  shell::Window main = *app.get_window("main");
  WebKitWebView* view = webview_of(main);
  TrayItemAddress main_tray;
  std::vector<std::string> app_wide;  // ids every app-wide menu listener saw

  Client() {
    auto registered = watcher.wait_for_item("/main_tray");
    EXPECT_TRUE(registered) << "the client's tray did not register";
    if (registered) main_tray = *registered;
    EXPECT_TRUE(go(view, kPage)) << current_uri(view);
    app.on_menu_event(
        [this](const shell::App&, const shell::MenuEvent& e) { app_wide.push_back(e.id); });
  }
  nlohmann::json eval(const std::string& script) { return page_value(view, script); }
  nlohmann::json call(const std::string& cmd, const std::string& args) {
    return call_from_page(view, cmd, args);
  }
  // The page's tray `rid` as the panel sees it, once it has registered.
  TrayItemAddress item_of(std::uint64_t rid) {
    std::string id = shell::TrayResource::shell_tray_id(rid);
    std::string path = "/" + id;
    for (char& ch : path) ch = ch == '-' ? '_' : ch;
    auto item = watcher.wait_for_item(path);
    EXPECT_TRUE(item) << id << " did not register";
    return item.value_or(TrayItemAddress{});
  }
  bool wait_for_hits(std::size_t n) { return wait_for_page_hits(view, n); }
};

std::vector<std::string> labels_of(const std::vector<MenuEntryOnBus>& menu) {
  std::vector<std::string> out;
  for (const auto& entry : menu) out.push_back(entry.type == "separator" ? "---" : entry.label);
  return out;
}

// Whether the item still answers on the bus, as a panel asks it.
bool on_bus(const TrayItemAddress& item) {
  return item_property(item, "Id").has_value();
}

// The pixels of a PNG file, row after row.
std::vector<std::uint8_t> png_pixels(const std::filesystem::path& file, int& width, int& height) {
  auto pixbuf =
      shell::GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_file(file.c_str(), nullptr));
  if (!pixbuf || !gdk_pixbuf_get_has_alpha(pixbuf.get())) return {};
  width = gdk_pixbuf_get_width(pixbuf.get());
  height = gdk_pixbuf_get_height(pixbuf.get());
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
  int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  std::vector<std::uint8_t> out;
  for (int y = 0; y < height; ++y) {
    out.insert(out.end(), pixels + y * stride, pixels + y * stride + width * 4);
  }
  return out;
}

std::string bytes_script(const std::vector<std::uint8_t>& bytes) {
  return "new Uint8Array(" + nlohmann::json(bytes).dump() + ")";
}

// A page tray with an icon of `pattern`'s pixels and a menu of three items and a separator; every
// item records its activations in window.__hits, and "record-toggle" counts in window.__recorded.
std::string build_tray_script(const std::vector<std::uint8_t>& pattern, int width, int height) {
  return R"JS((async () => {
  window.__hits = [];
  const hit = e => __hits.push(e.checked === undefined ? e.id : e.id + ':' + e.checked);
  window.__recorded = 0;
  await __SHELL__.event.listen('record-toggle', () => { window.__recorded++; });
  window.__icon = await __SHELL__.image.new()JS" +
         bytes_script(pattern) + ", " + std::to_string(width) + ", " + std::to_string(height) +
         R"JS();
  window.__menu = await __SHELL__.menu.new({items: [
    {id: 'open-project', text: 'Open Project', action: hit},
    {kind: 'Check', id: 'loop', text: 'Loop', action: hit},
    {kind: 'Predefined', item: 'Separator'},
    {id: 'm6', text: 'Record', action: hit},
  ]});
  window.__tray = await __SHELL__.tray.new({id: 'studio', icon: __icon, menu: __menu,
                                            tooltip: 'Zentrope Studio', title: 'Studio'});
  return __tray.rid;
})())JS";
}

// A tray without icon or menu; returns its rid.
std::uint64_t plain_tray(Client& c, const std::string& id) {
  auto rid = c.eval("__SHELL__.tray.new({id: " + nlohmann::json(id).dump() + "}).then(t => t.rid)");
  EXPECT_TRUE(rid.is_number_unsigned()) << rid;
  return rid.is_number_unsigned() ? rid.get<std::uint64_t>() : 0;
}

}  // namespace

TEST(OnlinePageTrays, APageTrayRegistersWithItsIconTitleAndMenuAndItsEntriesReachThePage) {
  Client c;
  const int width = 3, height = 2;
  std::vector<std::uint8_t> pattern = test_pattern(width, height);
  auto rid = c.eval(build_tray_script(pattern, width, height));
  ASSERT_TRUE(rid.is_number_unsigned()) << rid;
  TrayItemAddress item = c.item_of(rid.get<std::uint64_t>());
  EXPECT_EQ(c.eval("__SHELL__.tray.getById('studio').then(t => [t.rid, t.id])"),
            (nlohmann::json{rid, "studio"}));

  EXPECT_EQ(item_string_property(item, "Title"), "Studio");
  EXPECT_EQ(item_string_property(item, "Status"), "Active");
  // The icon: the image's own pixels, in a private folder of the runtime directory.
  std::filesystem::path icon = item_string_property(item, "IconName");
  ASSERT_TRUE(std::filesystem::is_regular_file(icon)) << icon;
  EXPECT_EQ(icon.parent_path().parent_path(),
            std::filesystem::path(std::getenv("XDG_RUNTIME_DIR")));
  struct stat info {};
  ASSERT_EQ(stat(icon.parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  int w = 0, h = 0;
  EXPECT_EQ(png_pixels(icon, w, h), pattern);
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(width, height));
  // The indicator shows no tooltip; the tray keeps it.
  auto tray = shell::find_tray(c.app, shell::TrayResource::shell_tray_id(rid.get<std::uint64_t>()));
  ASSERT_TRUE(tray);
  EXPECT_EQ(tray->attributes().tooltip, "Zentrope Studio");

  EXPECT_EQ(labels_of(item_menu(item)),
            (std::vector<std::string>{"Open Project", "Loop", "---", "Record"}));

  // Over dbusmenu, as a panel activates them: the page's handler and every app-wide listener get
  // the item, and the client's own menu handling acts on "m6".
  ASSERT_TRUE(click_item_menu_entry(item, "Open Project"));
  ASSERT_TRUE(c.wait_for_hits(1));
  ASSERT_TRUE(click_item_menu_entry(item, "Loop"));
  ASSERT_TRUE(c.wait_for_hits(2));
  ASSERT_TRUE(click_item_menu_entry(item, "Record"));
  ASSERT_TRUE(c.wait_for_hits(3));
  EXPECT_EQ(c.eval("window.__hits"), (nlohmann::json{"open-project", "loop:true", "m6"}));
  EXPECT_TRUE(spin_until([&] { return c.eval("window.__recorded") == 1; }));
  EXPECT_EQ(c.app_wide, (std::vector<std::string>{"open-project", "loop", "m6"}));
  auto loop = item_menu(item)[1];
  EXPECT_EQ(loop.toggle_state, 1);

  // The menu is live: what the page changes shows on the bus.
  ASSERT_EQ(c.eval("__menu.items().then(i => i[0].setText('Open…'))"), nullptr);
  ASSERT_EQ(c.eval("__menu.items().then(i => i[3].setEnabled(false))"), nullptr);
  ASSERT_EQ(c.eval("__menu.append({id: 'export', text: 'Export'}).then(() => null)"), nullptr);
  ASSERT_TRUE(spin_until([&] {
    auto menu = item_menu(item);
    return labels_of(menu) ==
               std::vector<std::string>{"Open…", "Loop", "---", "Record", "Export"} &&
           !menu[3].enabled;
  })) << nlohmann::json(labels_of(item_menu(item)));

  // The client's own tray is as it was.
  EXPECT_EQ(
      labels_of(item_menu(c.main_tray)),
      (std::vector<std::string>{"Open Zentrope", "New Project", "Studio", "---", "Quit Zentrope"}));
}

TEST(OnlinePageTrays, EverySetterShowsOnTheTrayAndTheTemplateFlagChangesNothing) {
  Client c;
  std::vector<std::uint8_t> first = test_pattern(2, 2), second = test_pattern(4, 1);
  auto rid = c.eval(build_tray_script(first, 2, 2));
  ASSERT_TRUE(rid.is_number_unsigned()) << rid;
  std::string r = std::to_string(rid.get<std::uint64_t>());
  TrayItemAddress item = c.item_of(rid.get<std::uint64_t>());
  auto tray = shell::find_tray(c.app, shell::TrayResource::shell_tray_id(rid.get<std::uint64_t>()));
  ASSERT_TRUE(tray);

  ASSERT_EQ(c.eval("__tray.setTitle('Renamed')"), nullptr);
  ASSERT_EQ(c.eval("__tray.setVisible(false)"), nullptr);
  EXPECT_TRUE(spin_until([&] {
    return item_string_property(item, "Title") == "Renamed" &&
           item_string_property(item, "Status") == "Passive";
  }));
  // Without a title of its own the tray has the indicator's default, as the client's tray does.
  ASSERT_EQ(c.eval("__tray.setVisible(true)"), nullptr);
  ASSERT_EQ(c.eval("__tray.setTitle(null)"), nullptr);
  EXPECT_TRUE(spin_until([&] {
    return item_string_property(item, "Title") == item_string_property(c.main_tray, "Title") &&
           item_string_property(item, "Status") == "Active";
  }));

  ASSERT_EQ(c.eval("__tray.setTooltip('Other')"), nullptr);
  EXPECT_EQ(tray->attributes().tooltip, "Other");
  ASSERT_EQ(c.eval("__tray.setTooltip(null)"), nullptr);
  EXPECT_EQ(tray->attributes().tooltip, std::nullopt);
  ASSERT_EQ(c.eval("__tray.setShowMenuOnLeftClick(false)"), nullptr);
  EXPECT_FALSE(tray->attributes().show_menu_on_left_click);

  // A new icon is a new file; the one before goes.
  std::filesystem::path old_icon = item_string_property(item, "IconName");
  ASSERT_EQ(c.eval("__SHELL__.image.new(" + bytes_script(second) +
                   ", 4, 1).then(i => __tray.setIconWithAsTemplate(i, true))"),
            nullptr);
  ASSERT_TRUE(spin_until([&] { return item_string_property(item, "IconName") != old_icon; }));
  std::filesystem::path new_icon = item_string_property(item, "IconName");
  EXPECT_FALSE(std::filesystem::exists(old_icon));
  int w = 0, h = 0;
  EXPECT_EQ(png_pixels(new_icon, w, h), second);
  // The template flag means nothing here: the icon stays as it is.
  ASSERT_EQ(c.eval("__tray.setIconAsTemplate(true)"), nullptr);
  ASSERT_EQ(c.eval("__tray.setIconAsTemplate(false)"), nullptr);
  EXPECT_EQ(item_string_property(item, "IconName"), new_icon);
  EXPECT_EQ(png_pixels(new_icon, w, h), second);
  ASSERT_EQ(c.eval("__tray.setIcon(__icon)"), nullptr);
  ASSERT_TRUE(spin_until([&] { return item_string_property(item, "IconName") != new_icon; }));
  EXPECT_EQ(png_pixels(item_string_property(item, "IconName"), w, h), first);
  ASSERT_EQ(c.eval("__tray.setIcon(null)"), nullptr);
  EXPECT_TRUE(spin_until([&] { return item_string_property(item, "IconName").empty(); }));
  EXPECT_FALSE(std::filesystem::exists(new_icon.parent_path()));

  // Another menu, one the page has closed its handle of since: the tray holds what it shows.
  ASSERT_EQ(c.eval("__SHELL__.menu.new({items: [{id: 'other', text: 'Other', action: "
                   "e => __hits.push(e.id)}]}).then(m => __tray.setMenu(m).then(() => "
                   "m.close()))"),
            nullptr);
  ASSERT_TRUE(
      spin_until([&] { return labels_of(item_menu(item)) == std::vector<std::string>{"Other"}; }));
  ASSERT_TRUE(click_item_menu_entry(item, "Other"));
  EXPECT_TRUE(spin_until([&] { return !c.app_wide.empty() && c.app_wide.back() == "other"; }));
  ASSERT_EQ(c.eval("__tray.setMenu(null)"), nullptr);
  EXPECT_TRUE(spin_until([&] { return item_menu(item).empty(); }));
  // A submenu serves as well.
  ASSERT_EQ(c.eval("__SHELL__.menu.new({kind: 'Submenu', text: 'Sub', items: [{text: 'Inner'}]})"
                   ".then(m => __tray.setMenu(m))"),
            nullptr);
  EXPECT_TRUE(
      spin_until([&] { return labels_of(item_menu(item)) == std::vector<std::string>{"Inner"}; }));
}

TEST(OnlinePageTrays, ARemovedClosedOrLeftTrayUnregistersAndItsIconFileGoes) {
  Client c;
  auto& registry = shell::ResourceTable::of(c.app).registry();
  std::vector<std::uint8_t> pattern = test_pattern(2, 2);

  // The ways a page tray goes: its id removed, its handle closed, a new document, a closed window.
  struct Case {
    const char* what;
    std::function<void(Client&, const std::string& shell_id)> end;
  };
  const Case cases[] = {
      {"remove_by_id",
       [](Client& cl, const std::string&) {
         EXPECT_EQ(cl.eval("__SHELL__.tray.removeById('studio')"), true);
         EXPECT_EQ(cl.eval("__SHELL__.tray.removeById('studio')"), false);
         EXPECT_EQ(cl.eval("__SHELL__.tray.getById('studio')"), nullptr);
       }},
      {"close",
       [](Client& cl, const std::string&) { EXPECT_EQ(cl.eval("__tray.close()"), nullptr); }},
      {"new document", [](Client& cl, const std::string&) { EXPECT_TRUE(go(cl.view, kPage)); }},
      {"closed window",
       [](Client& cl, const std::string& shell_id) {
         // Closing the last window also ends the application, which takes every tray down; the
         // page's tray is gone already when the window's listeners hear that it is destroyed.
         std::optional<bool> page_tray_left, main_tray_left;
         cl.main.on_window_event([&](const shell::Window&, const shell::WindowEvent& e) {
           if (e.kind != shell::WindowEvent::Kind::Destroyed) return;
           page_tray_left = shell::find_tray(cl.app, shell_id).has_value();
           main_tray_left = shell::find_tray(cl.app, "main-tray").has_value();
         });
         gtk_widget_destroy(GTK_WIDGET(gtk_window_of(cl.main)));
         EXPECT_EQ(page_tray_left, false);
         EXPECT_EQ(main_tray_left, true);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto rid = c.eval(build_tray_script(pattern, 2, 2));
    ASSERT_TRUE(rid.is_number_unsigned()) << rid;
    TrayItemAddress item = c.item_of(rid.get<std::uint64_t>());
    std::string shell_id = shell::TrayResource::shell_tray_id(rid.get<std::uint64_t>());
    std::filesystem::path icon = item_string_property(item, "IconName");
    ASSERT_TRUE(std::filesystem::exists(icon));
    std::string menu_path = item_string_property(item, "Menu");

    k.end(c, shell_id);
    // Off the desktop at once: no tray, no icon file or folder, nothing of it on the bus.
    EXPECT_FALSE(shell::find_tray(c.app, shell_id));
    EXPECT_FALSE(std::filesystem::exists(icon.parent_path()));
    EXPECT_FALSE(registry.is_open(rid.get<std::uint64_t>()));
    EXPECT_TRUE(spin_until([&] { return !on_bus(item); }));
    EXPECT_TRUE(menu_layout(item.service, menu_path).empty());
    if (std::string(k.what) != "closed window") {
      EXPECT_TRUE(shell::find_tray(c.app, "main-tray"));
    }
    if (std::string(k.what) == "remove_by_id" || std::string(k.what) == "close") {
      std::string r = std::to_string(rid.get<std::uint64_t>());
      EXPECT_EQ(c.call("plugin:tray|set_title", "{rid: " + r + ", title: 'x'}"),
                rejected("resource " + r + " is closed"));
    }
  }
}

TEST(OnlinePageTrays, TheClientsOwnTrayIsOutOfThePagesReach) {
  Client c;
  auto main_tray = shell::find_tray(c.app, "main-tray");
  ASSERT_TRUE(main_tray);
  std::string main_icon = item_string_property(c.main_tray, "IconName");
  std::string main_title = item_string_property(c.main_tray, "Title");

  EXPECT_EQ(c.eval("__SHELL__.tray.getById('main-tray')"), nullptr);
  EXPECT_EQ(c.eval("__SHELL__.tray.removeById('main-tray')"), false);
  // A page's ids are its own: "main-tray" names the page's tray, not the client's.
  std::uint64_t rid = plain_tray(c, "main-tray");
  TrayItemAddress item = c.item_of(rid);
  EXPECT_EQ(c.call("plugin:tray|new", "{id: 'main-tray'}"),
            rejected("a tray with the id main-tray already exists"));
  EXPECT_EQ(c.eval("__SHELL__.tray.getById('main-tray').then(t => t.rid)"), rid);
  ASSERT_EQ(c.eval("__SHELL__.tray.getById('main-tray').then(t => t.setTitle('Mine'))"), nullptr);
  ASSERT_TRUE(spin_until([&] { return item_string_property(item, "Title") == "Mine"; }));
  EXPECT_EQ(c.eval("__SHELL__.tray.removeById('main-tray')"), true);
  EXPECT_TRUE(spin_until([&] { return !on_bus(item); }));

  // Nothing a page has as a resource id leads to the client's tray.
  std::string menu = std::to_string(
      c.eval("__SHELL__.menu.new({items: []}).then(m => m.rid)").get<std::uint64_t>());
  EXPECT_EQ(c.call("plugin:tray|set_title", "{rid: " + menu + ", title: 'x'}"),
            rejected("resource " + menu + " (Menu) is not a tray"));
  EXPECT_EQ(c.call("plugin:tray|set_title", "{rid: 0, title: 'x'}"),
            rejected("no resource has the id 0"));

  // The client's tray is as it was, and still answers.
  EXPECT_TRUE(on_bus(c.main_tray));
  EXPECT_EQ(item_string_property(c.main_tray, "Title"), main_title);
  EXPECT_EQ(item_string_property(c.main_tray, "Status"), "Active");
  EXPECT_EQ(item_string_property(c.main_tray, "IconName"), main_icon);
  EXPECT_EQ(main_tray->attributes().tooltip, "Zentrope");
  EXPECT_EQ(
      labels_of(item_menu(c.main_tray)),
      (std::vector<std::string>{"Open Zentrope", "New Project", "Studio", "---", "Quit Zentrope"}));
}

TEST(OnlinePageTrays, APageCannotChooseWhereIconFilesGo) {
  Client c;
  std::uint64_t rid = plain_tray(c, "t");
  std::string r = std::to_string(rid);
  const std::string refusal =
      "a page cannot choose where the tray's icon files go: they stay in the client's private "
      "folder";
  std::filesystem::path target = test_world() / "page-chosen";
  const std::string paths[] = {target.string(), "/tmp", "relative/dir", "", "../../etc"};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    EXPECT_EQ(c.call("plugin:tray|set_temp_dir_path",
                     "{rid: " + r + ", path: " + nlohmann::json(path).dump() + "}"),
              rejected("invalid args `path` for command `set_temp_dir_path`: " + refusal));
    EXPECT_EQ(c.call("plugin:tray|new",
                     "{id: 'other', tempDirPath: " + nlohmann::json(path).dump() + "}"),
              rejected("invalid args `tempDirPath` for command `new`: " + refusal));
  }
  // Nothing was made: no folder, and no tray besides the first.
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_EQ(c.eval("__SHELL__.tray.getById('other')"), nullptr);
  // Null keeps the client's folder, which is no choice at all.
  EXPECT_EQ(c.call("plugin:tray|set_temp_dir_path", "{rid: " + r + ", path: null}"),
            resolved(nullptr));
  EXPECT_EQ(c.call("plugin:tray|set_temp_dir_path", "{rid: " + r + "}"),
            rejected("command set_temp_dir_path missing required key path"));
}

TEST(OnlinePageTrays, WrongIdsKindsAndArgumentsAreClearErrors) {
  Client c;
  std::string tray = std::to_string(plain_tray(c, "t"));
  std::string image = std::to_string(
      c.eval("__SHELL__.image.new(new Uint8Array(4), 1, 1).then(i => i.rid)").get<std::uint64_t>());
  std::string menu =
      std::to_string(c.eval("__SHELL__.menu.new({items: [{text: 'A'}]}).then(m => m.items())"
                            ".then(i => i[0].rid)")
                         .get<std::uint64_t>());
  struct Case {
    std::string cmd, args, error;
  };
  const Case table[] = {
      {"set_icon", "{rid: " + tray + ", icon: " + menu + "}",
       "resource " + menu + " (MenuItem) is not an image"},
      {"set_icon", "{rid: " + tray + "}", "command set_icon missing required key icon"},
      {"set_menu", "{rid: " + tray + ", menu: " + image + "}",
       "resource " + image + " (Image) is not a menu or submenu"},
      {"set_menu", "{rid: " + tray + ", menu: " + menu + "}",
       "resource " + menu + " (MenuItem) is not a menu or submenu"},
      {"set_menu", "{rid: " + image + ", menu: null}",
       "resource " + image + " (Image) is not a tray"},
      {"set_title", "{rid: " + tray + ", title: 5}",
       "invalid args `title` for command `set_title`: invalid type: integer `5`, expected a "
       "string"},
      {"set_visible", "{rid: " + tray + "}", "command set_visible missing required key visible"},
      {"set_icon_as_template", "{rid: " + tray + ", asTemplate: 'yes'}",
       "invalid args `asTemplate` for command `set_icon_as_template`: invalid type: string "
       "\"yes\", expected a boolean"},
      {"set_show_menu_on_left_click", "{rid: " + tray + "}",
       "command set_show_menu_on_left_click missing required key onLeft"},
      {"get_by_id", "{}", "command get_by_id missing required key id"},
      {"remove_by_id", "{id: 7}",
       "invalid args `id` for command `remove_by_id`: invalid type: integer `7`, expected a "
       "string"},
      {"new", "{icon: " + menu + "}", "resource " + menu + " (MenuItem) is not an image"},
      {"new", "{menu: 999999}", "no resource has the id 999999"},
      {"new", "new Uint8Array([1, 2])",
       "command new expected a value for key id but the IPC call used a bytes payload"},
  };
  for (const Case& k : table) {
    EXPECT_EQ(c.call("plugin:tray|" + k.cmd, k.args), rejected(k.error)) << k.cmd << " " << k.args;
  }
  // The failed calls made no tray.
  EXPECT_EQ(c.eval("__SHELL__.tray.getById('tray-' + " + tray + ")"), nullptr);
  std::size_t trays = 0;
  for (const auto& r : shell::ResourceTable::of(c.app).registry().owned_by("main")) {
    trays += r->kind() == "Tray" ? 1 : 0;
  }
  EXPECT_EQ(trays, 1u);
}

TEST(OnlinePageTrays, MenusATrayNoLongerShowsLeaveNoWidgetsBehind) {
  Client c;
  // Every GtkMenu lives in a popup window of its own until it is destroyed.
  auto menus = [] {
    std::size_t n = 0;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* node = toplevels; node != nullptr; node = node->next) {
      GtkWidget* child = gtk_bin_get_child(GTK_BIN(node->data));
      n += child != nullptr && GTK_IS_MENU(child) ? 1 : 0;
    }
    g_list_free(toplevels);
    return n;
  };
  auto rid = c.eval(build_tray_script(test_pattern(1, 1), 1, 1));
  ASSERT_TRUE(rid.is_number_unsigned()) << rid;
  TrayItemAddress item = c.item_of(rid.get<std::uint64_t>());
  std::size_t shown = menus();
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(c.eval("__SHELL__.menu.new({items: [{text: 'Pass " + std::to_string(i) +
                     "'}]}).then(m => __tray.setMenu(m).then(() => m.close()))"),
              nullptr);
  }
  EXPECT_TRUE(
      spin_until([&] { return labels_of(item_menu(item)) == std::vector<std::string>{"Pass 9"}; }));
  EXPECT_EQ(menus(), shown);
  ASSERT_EQ(c.eval("__tray.setMenu(null)"), nullptr);
  EXPECT_EQ(menus(), shown);
  EXPECT_EQ(c.eval("__SHELL__.tray.removeById('studio')"), true);
  EXPECT_EQ(menus(), shown - 1);
}
