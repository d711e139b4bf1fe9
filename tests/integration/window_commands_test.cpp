// The window command group from a hosted page, in the real window under a real window manager:
// queries against what xwininfo, xprop and xrandr report for the same window, setters against
// what the window manager then announces, and the saved window state they leave at exit.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "shell/platform/app_core.hpp"
#include "tests/support/page_tools.hpp"
#include "tests/support/test_app.hpp"
#include "tests/support/x_tools.hpp"

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

// {ok, value} of a call made from the page.
nlohmann::json call(WebKitWebView* view, const std::string& cmd, const std::string& args = "{}") {
  return call_from_page(view, "plugin:window|" + cmd, args);
}

// The value of a call that must succeed.
nlohmann::json value_of(WebKitWebView* view, const std::string& cmd,
                        const std::string& args = "{}") {
  nlohmann::json r = call(view, cmd, args);
  EXPECT_EQ(r["ok"], true) << cmd << ": " << r["value"];
  return r["value"];
}

nlohmann::json position(long x, long y) {
  return {{"x", x}, {"y", y}};
}
nlohmann::json size(long width, long height) {
  return {{"width", width}, {"height", height}};
}

std::string hex(std::uint64_t xid) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "0x%llx", static_cast<unsigned long long>(xid));
  return buffer;
}

// The main window on a hosted page, framed and shown by the window manager.
struct Client {
  shell::App app;
  shell::Window main;
  WebKitWebView* view;
  GtkWindow* window;
  std::uint64_t xid = 0;

  explicit Client(shell::AppDefinition definition = client_definition())
      : app(launch_client(std::move(definition))),
        main(*app.get_window("main")),
        view(webview_of(main)),
        window(gtk_window_of(main)) {
    webkit_web_view_load_uri(view, "https://zentrope.app/page");
    EXPECT_TRUE(wait_for_page(view, "https://zentrope.app/page")) << current_uri(view);
    EXPECT_TRUE(wait_until_managed(window));
    xid = xid_of(window);
  }

  nlohmann::json value(const std::string& cmd, const std::string& args = "{}") const {
    return value_of(view, cmd, args);
  }
  std::set<std::string> wm_state() const { return x_atoms(xid, "_NET_WM_STATE"); }
  bool wm_reports(const std::string& atom) const { return wm_state().count(atom) != 0; }
  XGeometry geometry() const { return client_geometry(xid).value_or(XGeometry{}); }
  bool active() const {
    return root_property("_NET_ACTIVE_WINDOW").value_or("").find(hex(xid)) != std::string::npos;
  }
};

// Every state query against the window manager's _NET_WM_STATE and WM_STATE at this moment.
// The toolkit learns of a change a little after the window manager announces it, so each pair is
// given a moment to agree before it is compared.
void expect_states_match(const Client& c) {
  struct Pair {
    const char* query;
    std::function<bool()> wm;
  } pairs[] = {
      {"is_maximized",
       [&] {
         return c.wm_reports("_NET_WM_STATE_MAXIMIZED_VERT") &&
                c.wm_reports("_NET_WM_STATE_MAXIMIZED_HORZ");
       }},
      {"is_fullscreen", [&] { return c.wm_reports("_NET_WM_STATE_FULLSCREEN"); }},
      {"is_minimized", [&] { return wm_state_of(c.xid) == "Iconic"; }},
      {"is_always_on_top", [&] { return c.wm_reports("_NET_WM_STATE_ABOVE"); }},
      {"is_focused", [&] { return c.active(); }},
      {"is_visible", [&] { return wm_state_of(c.xid) != "Withdrawn"; }},
  };
  for (const Pair& p : pairs) {
    spin_until([&] { return c.value(p.query) == p.wm(); }, 3s);
    EXPECT_EQ(c.value(p.query), p.wm()) << p.query;
  }
}

void expect_geometry_matches(const Client& c) {
  spin_until([&] { return c.value("inner_position") == position(c.geometry().x, c.geometry().y); },
             3s);
  XGeometry g = c.geometry();
  std::vector<long> extents = x_cardinals(c.xid, "_NET_FRAME_EXTENTS");  // left right top bottom
  ASSERT_EQ(extents.size(), 4u);
  EXPECT_EQ(c.value("inner_position"), position(g.x, g.y));
  EXPECT_EQ(c.value("inner_size"), size(g.width, g.height));
  EXPECT_EQ(c.value("outer_position"), position(g.x - extents[0], g.y - extents[2]));
  EXPECT_EQ(c.value("outer_size"),
            size(g.width + extents[0] + extents[1], g.height + extents[2] + extents[3]));
}

// WM_NAME(UTF8_STRING) = "Zentrope"
std::string wm_name(const Client& c, const char* property = "_NET_WM_NAME") {
  std::string v = x_property(c.xid, property).value_or("");
  return v.size() >= 2 && v.front() == '"' ? v.substr(1, v.size() - 2) : v;
}

bool wait_for(const std::function<bool()>& condition) {
  return spin_until(condition, 10s);
}

}  // namespace

TEST(Online, QueriesMatchWhatTheWindowManagerReports) {
  Client c;
  EXPECT_EQ(c.value("title"), wm_name(c));
  EXPECT_EQ(c.value("title"), wm_name(c, "WM_NAME"));
  expect_geometry_matches(c);
  EXPECT_EQ(c.value("scale_factor"), 1.0);
  expect_states_match(c);

  // What the window manager allows, against what the page is told the window can do.
  std::set<std::string> allowed = x_atoms(c.xid, "_NET_WM_ALLOWED_ACTIONS");
  EXPECT_EQ(c.value("is_maximizable"), allowed.count("_NET_WM_ACTION_MAXIMIZE_HORZ") == 1);
  EXPECT_EQ(c.value("is_minimizable"), allowed.count("_NET_WM_ACTION_MINIMIZE") == 1);
  EXPECT_EQ(c.value("is_closable"), allowed.count("_NET_WM_ACTION_CLOSE") == 1);
  EXPECT_EQ(c.value("is_resizable"), allowed.count("_NET_WM_ACTION_RESIZE") == 1);
  // A framed window is a decorated one.
  EXPECT_EQ(c.value("is_decorated"), x_cardinals(c.xid, "_NET_FRAME_EXTENTS").at(2) > 0);
  EXPECT_EQ(c.value("is_enabled"), true);

  EXPECT_EQ(c.value("get_all_windows"), nlohmann::json::array({"main"}));
  // The main window's definition asks for the dark variant.
  EXPECT_EQ(c.value("theme"), "dark");
  // Android activities and iOS scenes do not exist here.
  EXPECT_EQ(call(c.view, "activity_name"), resolved(nullptr));
  EXPECT_EQ(call(c.view, "scene_identifier"), resolved(nullptr));
}

TEST(Online, MonitorAndCursorQueriesMatchTheDisplay) {
  Client c;
  // A panel along the top edge, so that the work area differs from the monitor's area.
  GtkWidget* dock = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_type_hint(GTK_WINDOW(dock), GDK_WINDOW_TYPE_HINT_DOCK);
  gtk_window_set_default_size(GTK_WINDOW(dock), 1920, 40);
  gtk_widget_realize(dock);
  long strut[12] = {0, 0, 40, 0, 0, 0, 0, 0, 0, 1919, 0, 0};
  gdk_property_change(gtk_widget_get_window(dock), gdk_atom_intern("_NET_WM_STRUT_PARTIAL", FALSE),
                      gdk_atom_intern("CARDINAL", FALSE), 32, GDK_PROP_MODE_REPLACE,
                      reinterpret_cast<const guchar*>(strut), 12);
  gtk_widget_show(dock);

  ASSERT_TRUE(wait_for([] {
    return root_property("_NET_WORKAREA").value_or("").rfind("0, 40, 1920, 1040", 0) == 0;
  })) << root_property("_NET_WORKAREA").value_or("");

  // "screen connected 1920x1080+0+0 0mm x 0mm"
  std::string randr = tool_output({"xrandr", "--query"}).value_or("");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      randr, m, std::regex(R"((\S+) connected (primary )?(\d+)x(\d+)\+(\d+)\+(\d+))")))
      << randr;
  std::string workarea = root_property("_NET_WORKAREA").value();
  std::smatch w;
  ASSERT_TRUE(std::regex_search(workarea, w, std::regex(R"((\d+), (\d+), (\d+), (\d+))")));
  nlohmann::json monitor = {
      {"name", m[1].str()},
      {"position", position(std::stol(m[5]), std::stol(m[6]))},
      {"size", size(std::stol(m[3]), std::stol(m[4]))},
      {"workArea",
       {{"position", position(std::stol(w[1]), std::stol(w[2]))},
        {"size", size(std::stol(w[3]), std::stol(w[4]))}}},
      {"scaleFactor", 1.0},
  };
  EXPECT_EQ(c.value("available_monitors"), nlohmann::json::array({monitor}));
  EXPECT_EQ(c.value("primary_monitor"), monitor);
  EXPECT_EQ(c.value("current_monitor"), monitor);

  struct Point {
    const char* args;
    bool on_monitor;
  } points[] = {
      {"{x: 0, y: 0}", true},     {"{x: 1919.5, y: 1079}", true}, {"{x: 700, y: 20}", true},
      {"{x: 1920, y: 0}", false}, {"{x: -1, y: 500}", false},     {"{x: 10, y: 1080}", false},
  };
  for (const Point& p : points) {
    EXPECT_EQ(c.value("monitor_from_point", p.args), p.on_monitor ? monitor : nullptr) << p.args;
  }
  EXPECT_EQ(call(c.view, "monitor_from_point", "{x: 1}"),
            rejected("command monitor_from_point missing required key y"));
  EXPECT_EQ(call(c.view, "monitor_from_point", "{x: '1', y: 2}"),
            rejected("invalid args `x` for command `monitor_from_point`: invalid type: string "
                     "\"1\", expected f64"));

  for (auto [x, y] : {std::pair{333, 222}, std::pair{1500, 1000}}) {
    ASSERT_TRUE(tool_output({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}));
    // "x:333 y:222 screen:0 window:..."
    std::string where = tool_output({"xdotool", "getmouselocation"}).value_or("");
    ASSERT_TRUE(std::regex_search(where, m, std::regex(R"(x:(\d+) y:(\d+))"))) << where;
    EXPECT_EQ(c.value("cursor_position"), position(std::stol(m[1]), std::stol(m[2])));
  }
  gtk_widget_destroy(dock);
}

TEST(Online, SettersChangeTheWindowAsTheWindowManagerReportsAndBack) {
  Client c;
  const XGeometry normal = c.geometry();
  auto maximised = [&] {
    return c.wm_reports("_NET_WM_STATE_MAXIMIZED_VERT") &&
           c.wm_reports("_NET_WM_STATE_MAXIMIZED_HORZ");
  };
  auto back_to_normal = [&] { return !maximised() && c.geometry() == normal; };

  EXPECT_EQ(call(c.view, "maximize"), resolved(nullptr));
  ASSERT_TRUE(wait_for(maximised));
  EXPECT_NE(c.geometry(), normal);
  expect_states_match(c);
  expect_geometry_matches(c);
  EXPECT_EQ(call(c.view, "unmaximize"), resolved(nullptr));
  ASSERT_TRUE(wait_for(back_to_normal)) << c.geometry();
  expect_states_match(c);

  EXPECT_EQ(call(c.view, "internal_toggle_maximize"), resolved(nullptr));
  ASSERT_TRUE(wait_for(maximised));
  expect_states_match(c);
  EXPECT_EQ(call(c.view, "internal_toggle_maximize"), resolved(nullptr));
  ASSERT_TRUE(wait_for(back_to_normal)) << c.geometry();

  EXPECT_EQ(call(c.view, "set_fullscreen", "{value: true}"), resolved(nullptr));
  ASSERT_TRUE(wait_for([&] { return c.wm_reports("_NET_WM_STATE_FULLSCREEN"); }));
  ASSERT_TRUE(wait_for([&] {
    return c.geometry() == XGeometry{0, 0, 1920, 1080};
  })) << c.geometry();
  expect_states_match(c);
  expect_geometry_matches(c);
  EXPECT_EQ(call(c.view, "set_fullscreen", "{value: false}"), resolved(nullptr));
  ASSERT_TRUE(wait_for([&] { return !c.wm_reports("_NET_WM_STATE_FULLSCREEN"); }));
  ASSERT_TRUE(wait_for(back_to_normal)) << c.geometry();
  expect_states_match(c);

  const std::string title = "Zentrope — Mixdown ✓ «demo»";
  EXPECT_EQ(call(c.view, "set_title", "{value: " + nlohmann::json(title).dump() + "}"),
            resolved(nullptr));
  ASSERT_TRUE(wait_for([&] { return wm_name(c) == title; })) << wm_name(c);
  EXPECT_EQ(c.value("title"), title);
  EXPECT_EQ(call(c.view, "set_title", "{value: 'Zentrope'}"), resolved(nullptr));
  ASSERT_TRUE(wait_for([&] { return wm_name(c) == "Zentrope"; }));

  // Always on top has no page setter; the query follows the window manager all the same.
  ASSERT_TRUE(c.main.set_always_on_top(true));
  ASSERT_TRUE(wait_for([&] { return c.wm_reports("_NET_WM_STATE_ABOVE"); }));
  expect_states_match(c);
  ASSERT_TRUE(c.main.set_always_on_top(false));
  ASSERT_TRUE(wait_for([&] { return !c.wm_reports("_NET_WM_STATE_ABOVE"); }));

  EXPECT_EQ(call(c.view, "minimize"), resolved(nullptr));
  // The client hides a minimised main window (minimise-to-tray); the window manager then
  // reports it withdrawn (or drops WM_STATE) rather than iconic.
  ASSERT_TRUE(wait_for([&] {
    std::string s = wm_state_of(c.xid);
    return s == "Iconic" || s == "Withdrawn" || s.empty();
  }));
  // While the window manager reports the window iconic, the page is told it is minimised.
  EXPECT_TRUE(spin_until(
      [&] { return wm_state_of(c.xid) != "Iconic" || c.value("is_minimized") == true; }, 3s));
  EXPECT_EQ(call(c.view, "set_focus"), resolved(nullptr));
  ASSERT_TRUE(wait_for([&] { return wm_state_of(c.xid) == "Normal" && c.active(); }))
      << wm_state_of(c.xid);
  expect_states_match(c);
  EXPECT_EQ(c.value("is_minimized"), false);
  EXPECT_EQ(c.value("is_focused"), true);
}

TEST(Online, SetterArgumentsAreChecked) {
  Client c;
  struct Case {
    const char* cmd;
    const char* args;
    const char* error;
  } cases[] = {
      {"set_fullscreen", "{}", "command set_fullscreen missing required key value"},
      {"set_fullscreen", "{value: 'yes'}",
       "invalid args `value` for command `set_fullscreen`: invalid type: string \"yes\", expected "
       "a boolean"},
      {"set_title", "{value: 5}",
       "invalid args `value` for command `set_title`: invalid type: integer `5`, expected a "
       "string"},
      {"set_title", "{value: 'a\\u0000b'}",
       "invalid args `value` for command `set_title`: a title cannot contain NUL"},
      {"set_title", "new Uint8Array([65])",
       "command set_title expected a value for key value but the IPC call used a bytes payload"},
      // Without the primary button held there is no press for a move to follow.
      {"start_dragging", "{}", "start_dragging needs the primary mouse button held down"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(call(c.view, k.cmd, k.args), rejected(k.error)) << k.cmd << " " << k.args;
  }
  EXPECT_EQ(c.value("title"), "Zentrope");
  EXPECT_FALSE(c.wm_reports("_NET_WM_STATE_FULLSCREEN"));
}

TEST(Online, StartDraggingFromThePageMovesTheWindowWithThePointer) {
  Client c;
  ASSERT_TRUE(eval_json(c.view,
                        "(window.__drags = [], document.addEventListener('mousedown', e => {"
                        " if (e.button === 0) __SHELL__.window.startDragging().then("
                        " () => window.__drags.push('ok'), err => window.__drags.push(err)); }),"
                        " 0)"));
  const XGeometry before = c.geometry();
  auto move_pointer = [](int x, int y) {
    return tool_output({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}).has_value();
  };
  const int grab_x = before.x + 400, grab_y = before.y + 300;
  ASSERT_TRUE(move_pointer(grab_x, grab_y));
  ASSERT_TRUE(tool_output({"xdotool", "mousedown", "1"}));
  ASSERT_TRUE(wait_for([&] {
    auto drags = eval_json(c.view, "window.__drags");
    return drags && drags->size() == 1;
  }));
  EXPECT_EQ(eval_json(c.view, "window.__drags").value(), nlohmann::json::array({"ok"}));
  // The window manager moves the window with the pointer while the button stays down.
  for (int step = 1; step <= 5; ++step) {
    ASSERT_TRUE(move_pointer(grab_x - step * 30, grab_y - step * 12));
    spin_for(30ms);
  }
  ASSERT_TRUE(tool_output({"xdotool", "mouseup", "1"}));
  // Up and to the left, clear of the screen's edges, where the window manager would hold the
  // window back.
  const XGeometry expected{before.x - 150, before.y - 60, before.width, before.height};
  EXPECT_TRUE(wait_for([&] { return c.geometry() == expected; }))
      << c.geometry() << " instead of " << expected;
  expect_geometry_matches(c);
  // The move is over: the pointer moves alone again.
  ASSERT_TRUE(move_pointer(grab_x - 300, grab_y - 200));
  spin_for(300ms);
  EXPECT_EQ(c.geometry(), expected);
}

TEST(Online, CommandsAddressWindowsByLabel) {
  shell::AppDefinition def = client_definition();
  shell::WindowSpec other = def.windows[0];
  other.label = "other";
  other.title = "Other";
  def.windows.push_back(other);
  Client c(std::move(def));

  EXPECT_EQ(c.value("get_all_windows"), nlohmann::json::array({"main", "other"}));
  EXPECT_EQ(call(c.view, "title", "{label: 'main'}"), resolved("Zentrope"));
  EXPECT_EQ(call(c.view, "title"), resolved("Zentrope"));
  EXPECT_EQ(call(c.view, "title", "{label: 'nope'}"), rejected("no window labelled \"nope\""));
  EXPECT_EQ(call(c.view, "maximize", "{label: ''}"), rejected("no window labelled \"\""));
  EXPECT_EQ(call(c.view, "title", "{label: 7}"),
            rejected("invalid args `label` for command `title`: invalid type: integer `7`, "
                     "expected a string"));
  // The other window exists, but this page does not belong to it and no grant names it.
  for (const char* cmd : {"title", "set_title", "maximize", "is_focused", "set_focus"}) {
    EXPECT_EQ(call(c.view, cmd, "{label: 'other', value: 'x'}"),
              rejected("the window \"other\" is not the calling page's own"))
        << cmd;
  }
  GtkWindow* other_window = gtk_window_of(*c.app.get_window("other"));
  EXPECT_STREQ(gtk_window_get_title(other_window), "Other");
  GdkWindow* other_gdk = gtk_widget_get_window(GTK_WIDGET(other_window));
  EXPECT_EQ(gdk_window_get_state(other_gdk) & GDK_WINDOW_STATE_MAXIMIZED, 0);
}

// Ends the application as the user would and reads the main window's entry that it saved.
nlohmann::json main_entry_saved_at_exit(const shell::App& app) {
  app.exit(0);
  EXPECT_TRUE(spin_until([&] { return shell::has_exited(app); }));
  std::ifstream in(std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "app.zentrope.desktop" /
                   ".window-state.json");
  auto saved = nlohmann::json::parse(in, nullptr, false);
  return saved.is_object() && saved.contains("main") ? saved["main"] : nlohmann::json();
}

TEST(Online, WindowStateFileKeepsTheNormalGeometryWhenThePageMaximisesBeforeExit) {
  Client c;
  const nlohmann::json normal = c.value("outer_position");
  EXPECT_EQ(call(c.view, "maximize"), resolved(nullptr));
  ASSERT_TRUE(wait_for([&] { return c.wm_reports("_NET_WM_STATE_MAXIMIZED_HORZ"); }));
  ASSERT_TRUE(wait_for([&] { return c.value("is_maximized") == true; }));
  const nlohmann::json maximised = c.value("outer_position");
  const nlohmann::json main = main_entry_saved_at_exit(c.app);
  ASSERT_TRUE(main.is_object());
  EXPECT_EQ(main["maximized"], true);
  // The size to come back to is the normal one, and so is the place before the maximising move.
  EXPECT_EQ(main["width"], 1440);
  EXPECT_EQ(main["height"], 900);
  EXPECT_EQ(position(main["prev_x"], main["prev_y"]), normal);
  EXPECT_EQ(position(main["x"], main["y"]), maximised);
}

TEST(Online, WindowStateFileRecordsTheRestoredWindowWhenThePageUnmaximisesBeforeExit) {
  Client c;
  const XGeometry normal_geometry = c.geometry();
  const nlohmann::json normal = c.value("outer_position");
  EXPECT_EQ(call(c.view, "maximize"), resolved(nullptr));
  ASSERT_TRUE(wait_for([&] { return c.wm_reports("_NET_WM_STATE_MAXIMIZED_HORZ"); }));
  EXPECT_EQ(call(c.view, "unmaximize"), resolved(nullptr));
  ASSERT_TRUE(wait_for([&] { return c.geometry() == normal_geometry; }));
  ASSERT_TRUE(wait_for([&] { return c.value("is_maximized") == false; }));
  const nlohmann::json main = main_entry_saved_at_exit(c.app);
  ASSERT_TRUE(main.is_object());
  EXPECT_EQ(main["maximized"], false);
  EXPECT_EQ(main["width"], 1440);
  EXPECT_EQ(main["height"], 900);
  EXPECT_EQ(position(main["x"], main["y"]), normal);
}

namespace {

// The stand-in settings portal on the test bus, answering from `scheme_file`; stopped with the
// test.
class FakePortal {
 public:
  explicit FakePortal(std::filesystem::path scheme_file) : scheme_(std::move(scheme_file)) {
    std::filesystem::path ready = scheme_.parent_path() / "portal.ready";
    std::vector<std::string> argv = {
        "/usr/bin/python3", std::string(ZENTROPE_TEST_SUPPORT_DIR) + "/fake_desktop_portal.py",
        scheme_.string(), ready.string()};
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    EXPECT_TRUE(g_spawn_async(nullptr, args.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr,
                              &pid_, nullptr));
    auto end = std::chrono::steady_clock::now() + 10s;
    while (!std::filesystem::exists(ready) && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(std::filesystem::exists(ready));
  }
  ~FakePortal() {
    if (pid_ > 0) kill(pid_, SIGTERM);
  }
  // "SCHEME LEVELS"; nothing removes the setting.
  void answer(const char* text) const {
    if (text == nullptr) {
      std::filesystem::remove(scheme_);
    } else {
      std::ofstream(scheme_) << text;
    }
  }

 private:
  std::filesystem::path scheme_;
  GPid pid_ = 0;
};

std::filesystem::path world() {
  return std::getenv("ZENTROPE_TEST_WORLD");
}

}  // namespace

TEST(Online, ThemeFollowsTheDesktopPreferenceWhenTheWindowSetsNone) {
  FakePortal portal(world() / "colour-scheme");
  shell::AppDefinition def = client_definition();
  def.windows[0].theme.reset();
  Client c(std::move(def));
  struct Case {
    const char* portal_answer;
    const char* theme;
  } cases[] = {
      {"1 2", "dark"},
      {"2 2", "light"},
      {"1 1", "dark"},
      {"2 1", "light"},
      // No preference, or no such setting: the toolkit's own theme, light here.
      {"0 2", "light"},
      {nullptr, "light"},
  };
  for (const Case& k : cases) {
    portal.answer(k.portal_answer);
    EXPECT_EQ(call(c.view, "theme"), resolved(k.theme))
        << (k.portal_answer != nullptr ? k.portal_answer : "no setting");
  }
  // The desktop's preference wins over the toolkit's; without one the toolkit's counts.
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
  portal.answer("2 2");
  EXPECT_EQ(call(c.view, "theme"), resolved("light"));
  portal.answer(nullptr);
  EXPECT_EQ(call(c.view, "theme"), resolved("dark"));
  EXPECT_EQ(eval_json(c.view, "__SHELL__.window.theme()"), "dark");
}

TEST(Online, ThemeOfAWindowWhoseDefinitionSetsOneIgnoresTheDesktop) {
  FakePortal portal(world() / "colour-scheme");
  portal.answer("2 2");
  Client c;
  EXPECT_EQ(call(c.view, "theme"), resolved("dark"));
}

TEST(Online, PositionsAndSizesArePhysicalPixelsOnAScaledDisplay) {
  // Twice the pixels per logical pixel, as on a high-density screen; the window is defined small
  // enough to fit the test screen at that scale.
  ASSERT_EQ(setenv("GDK_SCALE", "2", 1), 0);
  shell::AppDefinition def = client_definition();
  def.windows[0].width = 700;
  def.windows[0].height = 450;
  def.windows[0].min_width = 400;
  def.windows[0].min_height = 300;
  Client c(std::move(def));
  EXPECT_EQ(c.value("scale_factor"), 2.0);

  // The X server counts physical pixels. Sizes are exact; positions are known to the toolkit in
  // logical pixels, so they can be off by less than one of those.
  XGeometry g = c.geometry();
  EXPECT_EQ(g.width, 1400);
  EXPECT_EQ(g.height, 900);
  EXPECT_EQ(c.value("inner_size"), size(g.width, g.height));
  std::vector<long> extents = x_cardinals(c.xid, "_NET_FRAME_EXTENTS");
  ASSERT_EQ(extents.size(), 4u);
  auto near = [](const nlohmann::json& at, long x, long y) {
    return std::abs(at["x"].get<long>() - x) < 2 && std::abs(at["y"].get<long>() - y) < 2;
  };
  EXPECT_TRUE(near(c.value("inner_position"), g.x, g.y)) << c.value("inner_position") << " " << g;
  EXPECT_TRUE(near(c.value("outer_position"), g.x - extents[0], g.y - extents[2]))
      << c.value("outer_position");

  auto monitor = c.value("current_monitor");
  EXPECT_EQ(monitor["size"], size(1920, 1080));
  EXPECT_EQ(monitor["scaleFactor"], 2.0);
  EXPECT_EQ(c.value("monitor_from_point", "{x: 1900, y: 1000}"), monitor);

  ASSERT_TRUE(tool_output({"xdotool", "mousemove", "800", "600"}));
  EXPECT_EQ(c.value("cursor_position"), position(800, 600));

  auto viewport = eval_json(c.view,
                            "({width: Math.round(innerWidth * devicePixelRatio),"
                            " height: Math.round(innerHeight * devicePixelRatio)})");
  EXPECT_EQ(eval_json(c.view, "__SHELL__.webview.size()"), viewport);
  EXPECT_EQ(viewport, size(1400, 900));
}
