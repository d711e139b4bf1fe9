// The tray as a desktop panel meets it: the indicator registers with a stand-in
// StatusNotifierWatcher on the test bus, its menu is read and clicked over dbusmenu, and the
// effects show in the real window (window manager), the page and the HTTPS stand-in.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/platform/tray.hpp"
#include "src/tray/main_tray.hpp"
#include "tests/support/status_notifier.hpp"
#include "tests/support/test_app.hpp"
#include "tests/support/x_window.hpp"

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

std::size_t gets_of(const std::string& host, const std::string& path) {
  std::size_t n = 0;
  for (const auto& r : stand_in_requests()) {
    n += r["method"] == "GET" && r["host"] == host && r["path"] == path ? 1 : 0;
  }
  return n;
}

// The main window on the service's start page, with the tray on the stand-in watcher.
struct Client {
  // Members are initialised in the order they are declared, and that order matters: the watcher
  // must be on the bus before the app launches and its tray looks for one, and `main`, `view` and
  // `window` are each derived from a member above them. Destruction runs the other way, so the
  // watcher goes last.
  StandInWatcher watcher;
  shell::App app = launch_client();
  shell::Window main = *app.get_window("main");
  WebKitWebView* view = webview_of(main);
  GtkWindow* window = gtk_window_of(main);
  TrayItemAddress item;

  // Uses EXPECT because ASSERT macros cannot return from a constructor. If no tray registers,
  // `item` keeps its default value and the test carries on with the failure recorded. Waiting
  // until the window is managed matters because the helpers below act through the window manager
  // and read the state it sets.
  Client() {
    EXPECT_TRUE(wait_for_page(view, "https://zentrope.app/start")) << current_uri(view);
    auto registered = watcher.wait_for_item();
    EXPECT_TRUE(registered) << "the tray did not register with the watcher";
    if (registered) item = *registered;
    EXPECT_TRUE(wait_until_managed(window));
  }

  // Minimises the window through the window manager, as its title bar button does, and waits
  // until minimise-to-hide has withdrawn it.
  void minimise_to_hidden() {
    tool_output({"xdotool", "windowminimize", xid_text(window)});
    // A window that is only minimised may be unmapped while GTK still counts it as visible, so the
    // GTK flag is what tells hiding from minimising. The map state confirms that the X server has
    // followed.
    ASSERT_TRUE(spin_until([&] {
      return !gtk_widget_get_visible(GTK_WIDGET(window)) && map_state(window) == "IsUnMapped";
    })) << "the minimised window was not hidden";
  }

  // Shown, not minimised, and the window manager's active window.
  bool wait_until_back() {
    bool back = spin_until([&] {
      GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
      return gtk_widget_get_visible(GTK_WIDGET(window)) && icccm_state(window) == "Normal" &&
             map_state(window) == "IsViewable" &&
             (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED) == 0 && wm_active(window);
    });
    // On a timeout every reading is printed, so the failure shows which of them disagreed. The
    // result is still returned for the caller to check.
    if (!back) {
      ADD_FAILURE() << "visible " << gtk_widget_get_visible(GTK_WIDGET(window)) << " wm "
                    << icccm_state(window) << " map " << map_state(window) << " gdk "
                    << gdk_window_get_state(gtk_widget_get_window(GTK_WIDGET(window))) << " active "
                    << wm_active(window);
    }
    return back;
  }
};

}  // namespace

TEST(Tray, RegistersWithTheWindowIconAndTheFiveEntryMenu) {
  Client c;
  EXPECT_EQ(item_string_property(c.item, "Id"), "main-tray");
  EXPECT_EQ(item_string_property(c.item, "Status"), "Active");

  // The icon: a PNG copy of the window icon in a private directory under XDG_RUNTIME_DIR.
  std::filesystem::path icon = item_string_property(c.item, "IconName");
  ASSERT_TRUE(std::filesystem::is_regular_file(icon)) << icon;
  std::filesystem::path dir = icon.parent_path();
  EXPECT_EQ(dir.parent_path(), std::filesystem::path(std::getenv("XDG_RUNTIME_DIR")));
  struct stat info {};
  ASSERT_EQ(stat(dir.c_str(), &info), 0);
  // The mask drops the file type bits from the mode; what is left must give access to the owner
  // alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  auto pixbuf =
      shell::GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_file(icon.c_str(), nullptr));
  ASSERT_TRUE(pixbuf);
  const shell::IconImage& expected = *c.app.definition().default_window_icon;
  ASSERT_EQ(gdk_pixbuf_get_width(pixbuf.get()), static_cast<int>(expected.width));
  ASSERT_EQ(gdk_pixbuf_get_height(pixbuf.get()), static_cast<int>(expected.height));
  // The row copy below takes four bytes for each pixel, which is right only if the file was loaded
  // with an alpha channel.
  ASSERT_TRUE(gdk_pixbuf_get_has_alpha(pixbuf.get()));
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
  int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  std::vector<std::uint8_t> read;
  // Rows are copied one at a time because the stride may include padding after the pixels. With a
  // width of 32, each turn takes 32 * 4 = 128 bytes starting at `y * stride`.
  for (std::uint32_t y = 0; y < expected.height; ++y) {
    read.insert(read.end(), pixels + y * stride, pixels + y * stride + expected.width * 4);
  }
  // Given both ends of both ranges, `std::equal` compares the lengths too, so missing or extra
  // pixels also fail.
  EXPECT_TRUE(std::equal(read.begin(), read.end(), expected.rgba.begin(), expected.rgba.end()));

  auto menu = item_menu(c.item);
  std::vector<std::pair<std::string, std::string>> shown;
  for (const auto& entry : menu) {
    EXPECT_TRUE(entry.enabled) << entry.label;
    shown.emplace_back(entry.label, entry.type);
  }
  // Comparing whole vectors checks the order and number of entries as well as their text. Ordinary
  // entries report an empty type, and the separator an empty label.
  EXPECT_EQ(shown, (std::vector<std::pair<std::string, std::string>>{{"Open Zentrope", ""},
                                                                     {"New Project", ""},
                                                                     {"Studio", ""},
                                                                     {"", "separator"},
                                                                     {"Quit Zentrope", ""}}));

  // What the indicator cannot show is still the tray's.
  auto tray = shell::find_tray(c.app, "main-tray");
  ASSERT_TRUE(tray);
  EXPECT_EQ(tray->attributes().tooltip, "Zentrope");
  EXPECT_FALSE(tray->attributes().show_menu_on_left_click);
}

TEST(Tray, NewProjectAndStudioBringTheHiddenWindowBackOnTheStudioRoute) {
  Client c;
  // Relative to the page's current origin, whichever of the service's hosts it is on.
  const std::pair<const char*, const char*> cases[] = {{"New Project", "zentrope.app"},
                                                       {"Studio", "www.zentrope.app"}};
  for (const auto& [label, host] : cases) {
    SCOPED_TRACE(label);
    std::string start = std::string("https://") + host + "/start";
    // Loading the start page in each round puts the view on the host under test and, in the second
    // round, takes it off the /studio page where the first ended.
    webkit_web_view_load_uri(c.view, start.c_str());
    ASSERT_TRUE(wait_for_page(c.view, start));
    // Taken before the click, so that exactly one further request must show up whatever the log
    // already holds.
    std::size_t before = gets_of(host, "/studio");
    // Hiding the window first means that `wait_until_back` can succeed only if the menu entry
    // brought it back.
    c.minimise_to_hidden();

    ASSERT_TRUE(click_item_menu_entry(c.item, label));
    EXPECT_TRUE(c.wait_until_back());
    EXPECT_TRUE(spin_until([&] { return gets_of(host, "/studio") == before + 1; }));
    EXPECT_TRUE(wait_for_page(c.view, std::string("https://") + host + "/studio"));
  }
}

TEST(Tray, OpenZentropeBringsTheWindowBackWithoutNavigating) {
  Client c;
  c.minimise_to_hidden();
  ASSERT_TRUE(click_item_menu_entry(c.item, "Open Zentrope"));
  EXPECT_TRUE(c.wait_until_back());
  // Studio next: had Open navigated too, the stand-in would see two requests for /studio.
  ASSERT_TRUE(click_item_menu_entry(c.item, "Studio"));
  ASSERT_TRUE(wait_for_page(c.view, "https://zentrope.app/studio"));
  // This is an absolute count, so it holds only if the log had no request for /studio on this host
  // before the click.
  EXPECT_EQ(gets_of("zentrope.app", "/studio"), 1u);
  // And the page before /studio is /start, not an earlier /studio.
  WebKitBackForwardListItem* previous =
      webkit_back_forward_list_get_back_item(webkit_web_view_get_back_forward_list(c.view));
  ASSERT_NE(previous, nullptr);
  EXPECT_STREQ(webkit_back_forward_list_item_get_uri(previous), "https://zentrope.app/start");
}

TEST(Tray, QuitEndsTheApplicationThroughTheNormalExit) {
  Client c;
  // Read while the tray is still on the bus; after quitting there is no item left to ask for the
  // path.
  std::filesystem::path icon = item_string_property(c.item, "IconName");
  ASSERT_TRUE(std::filesystem::exists(icon));
  // Asks the bus daemon whether the single-instance name has an owner. A failed call also yields
  // false, so the check that it is true before quitting shows that the query works and gives
  // meaning to the false expected afterwards.
  auto name_owned = [] {
    auto reply =
        bus_call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                 "NameHasOwner", g_variant_new("(s)", "app.zentrope.desktop.SingleInstance"));
    gboolean owned = FALSE;
    if (reply) g_variant_get(reply->get(), "(b)", &owned);
    return owned != FALSE;
  };
  ASSERT_TRUE(name_owned());

  ASSERT_TRUE(click_item_menu_entry(c.item, "Quit Zentrope"));
  // Only the exit itself is waited for. The checks that follow read once without polling, so the
  // icon's removal, the release of the bus name and the saved window state must all be complete by
  // the time the exit is seen.
  ASSERT_TRUE(spin_until([&] { return shell::has_exited(c.app); }));
  EXPECT_EQ(shell::exit_code(c.app), 0);
  EXPECT_FALSE(std::filesystem::exists(icon));
  EXPECT_FALSE(std::filesystem::exists(icon.parent_path()));
  EXPECT_FALSE(shell::find_tray(c.app, "main-tray"));
  EXPECT_FALSE(name_owned());
  std::filesystem::path state = std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) /
                                "app.zentrope.desktop" / ".window-state.json";
  EXPECT_TRUE(std::filesystem::exists(state));
}

TEST(Tray, ActivationsReachEveryMenuListenerAndOtherIdsAreIgnored) {
  Client c;
  std::vector<std::string> seen;
  // Added after launch, beside the client's own handling. The recorded id shows that this listener
  // was called, and the window's return shows that the client's was called too.
  c.app.on_menu_event(
      [&seen](const shell::App&, const shell::MenuEvent& e) { seen.push_back(e.id); });
  c.minimise_to_hidden();
  ASSERT_TRUE(click_item_menu_entry(c.item, "Open Zentrope"));
  // The click travels over the bus, so the event arrives only while the main loop runs and has to
  // be waited for.
  ASSERT_TRUE(spin_until([&] { return !seen.empty(); }));
  EXPECT_EQ(seen, std::vector<std::string>{"tray-open"});
  EXPECT_TRUE(c.wait_until_back());

  // Ids are compared whole and case-sensitively; menu handlers run at once on the main thread.
  c.minimise_to_hidden();
  // Near misses of "tray-open": changed case, a trailing space, a cut-off form, the empty id and a
  // longer word. The window starts hidden, so a wrong match with Open would show it, and the exit
  // check catches a wrong match with Quit.
  for (const char* id : {"tray-OPEN", "Tray-open", "tray-open ", "tray-", "", "tray-quitter"}) {
    c.app.dispatch_menu_event(shell::MenuEvent{id});
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(c.window))) << id;
    EXPECT_FALSE(shell::has_exited(c.app)) << id;
  }
}

TEST(Tray, UnusableIconIsReportedOnceAndSetUpGoesOn) {
  StandInWatcher watcher;
  // The window ignores an icon whose pixels do not match its size; the tray refuses it.
  static const std::uint8_t kTooShort[16] = {};
  shell::AppDefinition definition = client_definition();
  definition.default_window_icon = shell::IconImage{32, 32, kTooShort};
  // Capturing has to begin before the launch, because the message is written during set-up, and it
  // ends when the text is fetched.
  testing::internal::CaptureStderr();
  shell::App app = launch_client(std::move(definition));
  std::string errors = testing::internal::GetCapturedStderr();

  std::size_t lines = 0;
  // Each search resumes one character past the last match, so repeated messages are all counted. A
  // plain `find` could not tell one report from two.
  for (std::size_t at = errors.find("tray unavailable: "); at != std::string::npos;
       at = errors.find("tray unavailable: ", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 1u) << errors;
  EXPECT_NE(errors.find("tray unavailable: the tray icon's pixels do not match its size"),
            std::string::npos)
      << errors;
  EXPECT_FALSE(shell::find_tray(app, "main-tray"));

  // Set-up went on: the deep-link listener navigates, and nothing was left behind in the
  // runtime directory.
  WebKitWebView* view = webview_of(*app.get_window("main"));
  ASSERT_TRUE(wait_for_page(view, "https://zentrope.app/start"));
  ASSERT_TRUE(app.emit("deep-link://new-url", nlohmann::json::array({"zentrope://p/studio"})));
  EXPECT_TRUE(wait_for_page(view, "https://zentrope.app/studio"));
  for (const auto& entry : std::filesystem::directory_iterator(std::getenv("XDG_RUNTIME_DIR"))) {
    EXPECT_EQ(entry.path().filename().string().find("-tray-"), std::string::npos) << entry.path();
  }
  // A tray made now is the first item the watcher sees.
  auto probe =
      shell::TrayBuilder("probe-tray").icon(shell::TrayIconImage{1, 1, {0, 0, 0, 255}}).build(app);
  ASSERT_TRUE(probe) << probe.error().message;
  // Waits for an item without naming a path, so a main tray that had registered in spite of the
  // refusal would turn up here and fail the path check.
  auto first = watcher.wait_for_item();
  ASSERT_TRUE(first);
  // The hyphen in the tray's id becomes an underscore in its object path.
  EXPECT_EQ(first->path, "/org/ayatana/NotificationItem/probe_tray");
}

TEST(Tray, WithoutAnyTrayHostTheClientRunsAndTheMenuStillAnswers) {
  // No watcher on the bus at all.
  shell::App app = launch_client();
  WebKitWebView* view = webview_of(*app.get_window("main"));
  ASSERT_TRUE(wait_for_page(view, "https://zentrope.app/start"));
  ASSERT_TRUE(shell::find_tray(app, "main-tray"));

  // For the session bus, GIO hands out one shared connection per process. Its unique name
  // therefore also reaches the tray's menu, which can be called directly although no watcher
  // announced it.
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  ASSERT_NE(bus, nullptr);
  // The name belongs to the connection, so it is copied into a string before the reference is
  // dropped.
  std::string self = g_dbus_connection_get_unique_name(bus);
  g_object_unref(bus);
  const std::string menu = "/org/ayatana/NotificationItem/main_tray/Menu";
  EXPECT_EQ(menu_layout(self, menu).size(), 5u);
  ASSERT_TRUE(click_menu_entry(self, menu, "Studio"));
  EXPECT_TRUE(wait_for_page(view, "https://zentrope.app/studio"));
}

TEST(Tray, TraysAreKeptByIdAndTheirAttributesChange) {
  StandInWatcher watcher;
  shell::App app = launch_client();
  ASSERT_TRUE(watcher.wait_for_item("/main_tray"));

  // Two pixels in one row at four bytes each, making the eight bytes that a 2 x 1 icon needs.
  const shell::TrayIconImage red{2, 1, {255, 0, 0, 255, 255, 0, 0, 255}};
  std::vector<std::string> events;
  auto made =
      shell::TrayBuilder("second")
          .icon(red)
          .title("Second")
          .menu(shell::ContextMenu{{{shell::MenuItem{"second-a", "A", std::nullopt, true}}}})
          .on_menu_event(
              [&events](const shell::App&, const shell::MenuEvent& e) { events.push_back(e.id); })
          .build(app);
  ASSERT_TRUE(made) << made.error().message;
  // Points into `made`, which lives to the end of the test. The handle therefore outlasts the
  // tray's removal and can be used below to check that a removed tray refuses changes.
  shell::Tray* second = &made.value();
  auto item = watcher.wait_for_item("/second");
  ASSERT_TRUE(item);
  EXPECT_EQ(item_string_property(*item, "Title"), "Second");

  // The first tray with an id keeps it: a second build is refused with an error and does not
  // replace the existing one.
  auto again = shell::TrayBuilder("second").build(app);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message, "a tray with the id second already exists");

  // A new icon gets a new file; the old one goes.
  std::filesystem::path first_icon = item_string_property(*item, "IconName");
  ASSERT_TRUE(second->set_icon(shell::TrayIconImage{1, 1, {0, 255, 0, 255}}));
  // The new path is read over the bus and may appear a little later, so it is polled for. The
  // files are checked only after the change has been seen.
  ASSERT_TRUE(spin_until([&] { return item_string_property(*item, "IconName") != first_icon; }));
  std::filesystem::path second_icon = item_string_property(*item, "IconName");
  EXPECT_TRUE(std::filesystem::exists(second_icon));
  EXPECT_FALSE(std::filesystem::exists(first_icon));
  // A 4 x 4 icon needs 64 bytes and gets three, so the call must report failure.
  EXPECT_FALSE(second->set_icon(shell::TrayIconImage{4, 4, {1, 2, 3}}));

  ASSERT_TRUE(second->set_menu(
      shell::ContextMenu{{{shell::MenuItem{"second-b", "B", std::nullopt, true}}}}));
  // The old menu also had a single entry, so the size alone would not show that the new one has
  // arrived; the label does.
  ASSERT_TRUE(spin_until([&] {
    auto menu = item_menu(*item);
    return menu.size() == 1 && menu[0].label == "B";
  }));
  ASSERT_TRUE(click_item_menu_entry(*item, "B"));
  ASSERT_TRUE(spin_until([&] { return !events.empty(); }));
  // The listener was given to the builder together with the first menu, yet it must also hear
  // entries of the menu that replaced it.
  EXPECT_EQ(events, std::vector<std::string>{"second-b"});

  ASSERT_TRUE(second->set_title("Renamed"));
  ASSERT_TRUE(second->set_visible(false));
  // Hiding the tray does not remove it: the item stays readable on the bus and reports the status
  // Passive.
  EXPECT_TRUE(spin_until([&] {
    return item_string_property(*item, "Title") == "Renamed" &&
           item_string_property(*item, "Status") == "Passive";
  }));

  // Removed: its icon file and directory are gone, and its listener hears nothing more.
  ASSERT_TRUE(shell::remove_tray(app, "second"));
  EXPECT_FALSE(std::filesystem::exists(second_icon.parent_path()));
  EXPECT_FALSE(shell::find_tray(app, "second"));
  EXPECT_FALSE(second->set_title("gone"));
  // Handlers run within this call, so the count can be checked straight away. It stays at 1, the
  // earlier click on B, if the removed tray's listener is silent.
  app.dispatch_menu_event(shell::MenuEvent{"second-b"});
  EXPECT_EQ(events.size(), 1u);
  EXPECT_TRUE(shell::find_tray(app, "main-tray"));
}

TEST(Tray, WithoutTheWindowIconStartUpEnds) {
  // The "threadsafe" style starts the test program afresh for the child instead of continuing from
  // a plain fork, which matters in a process whose libraries run threads of their own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The statement runs in the child process only, so the abort does not end the test run. Both
  // conditions must hold: the child dies from SIGABRT, and its error output contains the given
  // text.
  EXPECT_EXIT(
      {
        shell::AppDefinition definition = client_definition();
        definition.default_window_icon.reset();
        launch_client(std::move(definition));
      },
      testing::KilledBySignal(SIGABRT), "bundled window icon");
}
