// The application menu's actions in a real web view under a real window manager: menu events
// carrying the menu's ids, as any menu of the application raises them, act on the main window,
// its page and the system opener.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "src/menu/menu_event_handler.hpp"
#include "src/menu/zoom_state.hpp"
#include "tests/support/test_app.hpp"

// Last: Xlib's macros (None, Status, ...) would break the headers above. X.h also names an old
// window-manager hint ZoomState.
#include <gdk/gdkx.h>
#undef ZoomState

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

// Has no trailing slash, so a path such as "/studio" can be appended directly. The sign-out test
// also compares it with the Origin header, which has that same form.
constexpr const char* kService = "https://zentrope.app";

// Builds the event from the id alone and dispatches it, so no menu widget takes part and an id
// that no menu contains can be sent as well.
void activate(const shell::App& app, const std::string& id) {
  app.dispatch_menu_event(shell::MenuEvent{id});
}

// Compares the whole address, so a leftover query or fragment counts as not there yet. It is
// satisfied at once when the view already rests on `url`, so it can't tell a reload from no
// action.
bool wait_for_exact_page(WebKitWebView* view, const std::string& url,
                         std::chrono::milliseconds timeout = 20s) {
  return spin_until([&] { return current_uri(view) == url && !webkit_web_view_is_loading(view); },
                    timeout);
}

// The fatal assertion sits in a helper returning void: on failure it leaves this function, and the
// calling test still runs its next line.
void go(WebKitWebView* view, const std::string& url) {
  webkit_web_view_load_uri(view, url.c_str());
  ASSERT_TRUE(wait_for_exact_page(view, url)) << current_uri(view);
}

std::string host_of(const std::string& origin) {
  return origin.substr(origin.find("://") + 3);
}

// How many requests with this method for this path (query included) the stand-in has seen on
// `host`.
std::size_t requests_seen(const std::string& method, const std::string& host,
                          const std::string& path) {
  std::size_t n = 0;
  for (const auto& r : stand_in_requests()) {
    // The conditional binds more loosely than `&&` and is evaluated before the `+=`, so 1 is added
    // when all three fields match and 0 otherwise.
    n += r["method"] == method && r["host"] == host && r["path"] == path ? 1 : 0;
  }
  return n;
}

// Counts GETs for any host and path, so a load caused by any action raises it. The number is
// meaningful as a difference between two calls.
std::size_t page_loads_seen() {
  std::size_t n = 0;
  for (const auto& r : stand_in_requests()) n += r["method"] == "GET" ? 1 : 0;
  return n;
}

// What `lock()` returns lives until the end of the return statement, so the number is copied out
// while the state is still held.
double stored_zoom(const shell::App& app) {
  return *app.state<zentrope_desktop_lib::menu::ZoomState>().lock();
}

// The main window on a hosted page, after the start page has handed over.
struct Client {
  // The members are initialised in the order they are declared, and each one below is obtained
  // from one above it. Moving `app` down would make the others read an object that doesn't exist
  // yet.
  shell::App app = launch_client();
  shell::Window main = *app.get_window("main");
  WebKitWebView* view = webview_of(main);
  GtkWindow* window = gtk_window_of(main);

  // A constructor can't use gtest's fatal assertions, because they return a value expression. A
  // failed wait is therefore recorded and the test body runs on.
  Client() { EXPECT_TRUE(wait_for_page(view, "https://zentrope.app/start")) << current_uri(view); }
};

// A property of the window's X window as another X client reads it, so that nothing of this
// process's own view of the window is involved.
std::string x_property(GtkWindow* window, const char* property) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  // A widget has no GdkWindow until it is realised. The empty result then reads as "property not
  // there", which polling callers treat as not yet.
  if (gdk == nullptr) return {};
  // The window id goes in as a decimal number and the property name is placed unquoted in a shell
  // command, so it must be a plain word such as WM_STATE. Error output is dropped, leaving an
  // empty string when xprop fails.
  std::string command =
      "xprop -id " + std::to_string(gdk_x11_window_get_xid(gdk)) + " " + property + " 2>/dev/null";
  // pclose is the deleter, so the pipe is closed and the child process reaped on each way out. The
  // deleter isn't run for a null pointer, which covers a failed popen.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return {};
  std::string output;
  // fgets delivers at most 255 characters at a time and ends each piece with a NUL. A longer line
  // arrives in several pieces and is joined again by the appending.
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) output += buffer;
  return output;
}

// The window's state as the window manager announces it (_NET_WM_STATE).
std::set<std::string> wm_state(GtkWindow* window) {
  // "_NET_WM_STATE(ATOM) = _NET_WM_STATE_ABOVE, _NET_WM_STATE_FULLSCREEN"
  std::string output = x_property(window, "_NET_WM_STATE");
  std::set<std::string> atoms;
  auto eq = output.find('=');
  // xprop prints a line without "=" when the property isn't set, so a window that never had a
  // state gives an empty set, the same as one whose states were all cleared.
  if (eq == std::string::npos) return atoms;
  std::istringstream list(output.substr(eq + 1));
  std::string atom;
  while (std::getline(list, atom, ',')) {
    auto first = atom.find_first_not_of(" \n");
    auto last = atom.find_last_not_of(" \n");
    // Cuts the blank after each comma and the newline at the end of the line: "
    // _NET_WM_STATE_ABOVE\n" has first 1 and last 19, so 19 characters from index 1 are kept. A
    // piece of blanks alone, as an empty list gives, adds nothing.
    if (first != std::string::npos) atoms.insert(atom.substr(first, last - first + 1));
  }
  return atoms;
}

// Runs xprop afresh on each call, so it can be polled and gives the state of that moment.
bool wm_reports(GtkWindow* window, const std::string& atom) {
  return wm_state(window).count(atom) != 0;
}

// Waits until the window manager reports `atom` as set or cleared. A state the toggle reads back
// (`gdk_flag`, or 0 for none) must have reached this process too, as it would have by the time a
// person picks the next menu item.
bool wait_for_wm_state(GtkWindow* window, const std::string& atom, bool set,
                       GdkWindowState gdk_flag) {
  // Looks at GDK's own copy of the state, which changes when this process handles the window's
  // event and may lag behind what xprop already shows.
  auto seen_here = [&] {
    GdkWindowState state = gdk_window_get_state(gtk_widget_get_window(GTK_WIDGET(window)));
    return gdk_flag == 0 || ((state & gdk_flag) != 0) == set;
  };
  // The second wait begins once the first has succeeded, so a failure at the window manager ends
  // the call after 10 seconds, and the whole takes at most about 15.
  return spin_until([&] { return wm_reports(window, atom) == set; }, 10s) &&
         spin_until(seen_here, 5s);
}

// Waits until the window is shown and the window manager has taken it on.
bool wait_until_managed(GtkWindow* window) {
  // The mapped test comes first and is cheap: until it holds, no xprop process is started.
  // WM_STATE is written by the window manager, so "Normal" there shows that it has accepted the
  // window, which GTK's own flag can't show.
  return spin_until([&] {
    return gtk_widget_get_mapped(GTK_WIDGET(window)) != 0 &&
           x_property(window, "WM_STATE").find("Normal") != std::string::npos;
  });
}

// Installs a page listener for "record-toggle" that keeps every event it receives.
void listen_for_record_toggle(WebKitWebView* view) {
  // The expression's value is the promise from `listen`, mapped to 0, so the evaluation answers
  // with a plain number after the registration has settled. An event raised after this call can't
  // slip past the listener. The array belongs to the current document and is gone after a
  // navigation.
  ASSERT_TRUE(eval_json(view,
                        "(window.__toggles = [], __SHELL__.event.listen('record-toggle',"
                        " e => { window.__toggles.push(e); }).then(() => 0))"));
}

// If the evaluation gives no answer the result is a JSON null, whose size is 0, so waits on the
// count go on polling. A null also differs from an empty array, so a failed read can't pass for
// "no events".
nlohmann::json record_toggles(WebKitWebView* view) {
  return eval_json(view, "window.__toggles").value_or(nullptr);
}

}  // namespace

TEST(Online, SetLanguageRewritesTheLocaleSegmentOfTheCurrentPath) {
  Client c;
  // For "/zh-tw/plans" with m40, the leading locale is removed and "es" put in front, giving
  // "/es/plans". English has no segment of its own, so "/es" with m39 ends at "/" and "/fr/studio"
  // at "/studio".
  struct Case {
    const char* from;
    const char* item;  // the Language item: m39 en, m40 es, m41 fr, m42 de, m43 ja, m44 zh-tw
    const char* to;
    const char* page_locales;  // the page's own __ZENT_LOCALES__, or nullptr for the default list
  } cases[] = {
      {"/fr/studio", "m39", "/studio", nullptr},
      {"/fr/studio", "m42", "/de/studio", nullptr},
      {"/", "m43", "/ja", nullptr},
      {"/es", "m39", "/", nullptr},
      {"/studio", "m41", "/fr/studio", nullptr},
      {"/zh-tw/plans", "m40", "/es/plans", nullptr},
      {"/de/plans", "m44", "/zh-tw/plans", nullptr},
      // Empty segments are dropped; query and fragment are not carried over.
      {"/de//tools/beat-maker/", "m39", "/tools/beat-maker", nullptr},
      {"/fr/studio?tab=mix#top", "m43", "/ja/studio", nullptr},
      // A page's list replaces the default one, both for what is stripped and what is kept.
      {"/pt/studio", "m39", "/studio", "['en', 'pt']"},
      {"/pt/studio", "m42", "/de/studio", "['en', 'pt']"},
      {"/fr/studio", "m42", "/de/fr/studio", "['en', 'pt']"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.from) + " with " + k.item);
    go(c.view, std::string(kService) + k.from);
    // The list has to be set after the page has loaded, because a new document starts with a new
    // window object. For the same reason it doesn't leak into the next case. With ['en', 'pt'],
    // "fr" is an ordinary segment and stays, hence "/de/fr/studio".
    if (k.page_locales != nullptr) {
      ASSERT_TRUE(
          eval_json(c.view, "(window.__ZENT_LOCALES__ = " + std::string(k.page_locales) + ", 0)"));
    }
    // Taken after the starting page has loaded and just before the action. Targets repeat in the
    // table ("/de/studio" is reached twice), so the total says nothing and the difference of
    // exactly one shows a single load.
    std::size_t loads_before = requests_seen("GET", "zentrope.app", k.to);
    activate(c.app, k.item);
    EXPECT_TRUE(wait_for_exact_page(c.view, std::string(kService) + k.to)) << current_uri(c.view);
    EXPECT_EQ(requests_seen("GET", "zentrope.app", k.to), loads_before + 1);
  }
}

TEST(Online, SignOutPostsWithCredentialsClearsTheProfileCacheAndLandsOnLogin) {
  Client c;
  // The three cases break different steps of signing out. A failed request must not stop the cache
  // removal, and a failed removal must not stop the request; in each case the view has to end on
  // the login page.
  struct Case {
    const char* what;
    const char* page_setup;
    bool request_reaches_service;
    bool cache_removed;
  } cases[] = {
      {"the service answers", "0", true, true},
      {"the request fails", "window.fetch = () => Promise.reject(new TypeError('network down'))",
       false, true},
      {"local storage refuses the removal",
       "Storage.prototype.removeItem = function () { throw new Error('denied'); }", true, false},
  };
  const std::string login = std::string(kService) + "/login";
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Loading the page again gives a new document, so a `fetch` or `removeItem` replaced by the
    // previous case is back to the browser's own.
    go(c.view, std::string(kService) + "/dashboard");
    // The cookie lets the POST prove that it carries credentials, and the unrelated key shows that
    // the profile entry alone is removed and not the whole storage.
    ASSERT_TRUE(eval_json(c.view,
                          "(document.cookie = 'zsession=s3cr3t; path=/; Secure; SameSite=Lax',"
                          " localStorage.setItem('user_profile_cache', '{\"name\":\"Ada\"}'),"
                          " localStorage.setItem('unrelated', 'kept'), 0)"));
    // The comma expression makes the answer 0 instead of the function just assigned. A setup of
    // "0" becomes "(0, 0)" and changes nothing.
    ASSERT_TRUE(eval_json(c.view, std::string("(") + k.page_setup + ", 0)"));
    // The log's length marks where this case begins; entries from that index on are examined
    // below, so requests of earlier cases aren't counted again.
    std::size_t log_before = stand_in_requests().size();

    activate(c.app, "m53");
    ASSERT_TRUE(wait_for_exact_page(c.view, login)) << current_uri(c.view);

    auto log = stand_in_requests();
    std::vector<nlohmann::json> fresh(log.begin() + static_cast<std::ptrdiff_t>(log_before),
                                      log.end());
    // -1 stands for "not seen". Otherwise these are positions in the fresh part of the log, which
    // makes the order of the two requests comparable.
    std::ptrdiff_t post_at = -1, login_at = -1;
    for (std::size_t i = 0; i < fresh.size(); ++i) {
      const auto& r = fresh[i];
      if (r["method"] == "POST" && r["path"] == "/api/auth/logout") {
        post_at = static_cast<std::ptrdiff_t>(i);
        EXPECT_EQ(r["host"], "zentrope.app");
        EXPECT_EQ(r["origin"], kService);
        EXPECT_NE(r["cookie"].get<std::string>().find("zsession=s3cr3t"), std::string::npos)
            << r["cookie"];
      }
      if (r["method"] == "GET" && r["path"] == "/login") login_at = static_cast<std::ptrdiff_t>(i);
    }
    EXPECT_EQ(post_at >= 0, k.request_reaches_service);
    EXPECT_GE(login_at, 0);
    // The order can be checked only if a POST arrived. When `fetch` was replaced, post_at stays -1
    // and would be smaller than any login position without proving anything.
    if (post_at >= 0) {
      EXPECT_LT(post_at, login_at) << "the login page loaded before the POST";
    }

    // Local storage belongs to the origin, so the login page can read what the dashboard stored. A
    // missing key comes back as JSON null, while a failed evaluation gives no value and is caught
    // by the assertion first.
    auto cache = eval_json(c.view, "localStorage.getItem('user_profile_cache')");
    ASSERT_TRUE(cache);
    EXPECT_EQ(cache->is_null(), k.cache_removed) << *cache;
    EXPECT_EQ(eval_json(c.view, "localStorage.getItem('unrelated')").value_or(nullptr), "kept");
    // Storage outlives the document, so it is emptied here to keep one case's entries out of the
    // next.
    ASSERT_TRUE(eval_json(c.view, "(localStorage.clear(), 0)"));
  }
}

TEST(Online, ReloadLoadsTheCurrentPageAgain) {
  Client c;
  const std::string url = std::string(kService) + "/studio?project=7";
  go(c.view, url);
  // A property on `window` lives as long as the document does, so its absence later proves that a
  // new document was loaded.
  ASSERT_TRUE(eval_json(c.view, "(window.__before_reload = true, 0)"));
  std::size_t loads = requests_seen("GET", "zentrope.app", "/studio?project=7");

  activate(c.app, "m10");
  // The address is the same before and after, so waiting for it would succeed before the reload
  // had begun. The vanished marker is awaited instead, and an evaluation that gives no answer
  // while the documents change counts as not yet.
  EXPECT_TRUE(spin_until([&] {
    if (webkit_web_view_is_loading(c.view)) return false;
    auto marker = eval_json(c.view, "typeof window.__before_reload");
    return marker && *marker == "undefined";
  })) << "the page was not reloaded";
  EXPECT_EQ(current_uri(c.view), url);
  EXPECT_EQ(requests_seen("GET", "zentrope.app", "/studio?project=7"), loads + 1);
}

TEST(Online, NavigateStaysOnThePagesCurrentOrigin) {
  Client c;
  struct Case {
    const char* origin;
    const char* item;
    const char* route;
  } cases[] = {
      {"https://www.zentrope.app", "m16", "/studio"},
      {"https://www.zentrope.app", "m61", "/sitemap"},
      {"https://staff.zentrope.app", "m0", "/about"},
      {"https://zentrope.app", "m15", "/"},
      {"https://zentrope.app", "m4", "/studio"},
      {"https://zentrope.app", "m55", "/help"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.origin) + " " + k.item);
    // The starting address has a query that none of the expected ones has, so the exact comparison
    // also shows that it is dropped.
    go(c.view, std::string(k.origin) + "/dashboard?tab=saves");
    // Counted per host: the same route loaded from another of the service's hosts would leave this
    // number unchanged and fail the check below.
    std::size_t loads = requests_seen("GET", host_of(k.origin), k.route);
    activate(c.app, k.item);
    EXPECT_TRUE(wait_for_exact_page(c.view, std::string(k.origin) + k.route))
        << current_uri(c.view);
    EXPECT_EQ(requests_seen("GET", host_of(k.origin), k.route), loads + 1);
  }
}

TEST(Online, ZoomStepsAreAppliedToTheMainWebView) {
  Client c;
  go(c.view, std::string(kService) + "/studio");
  auto inner_width = [&] { return eval_json(c.view, "window.innerWidth").value_or(0).get<int>(); };
  // Measured before the first zoom step, as the reference for the page's width at factor 1.0.
  const int width_at_one = inner_width();
  ASSERT_GT(width_at_one, 0);

  // The rows run on from each other, each starting at the factor the previous one left. The odd
  // digits are the rounding of adding 0.1 one step at a time: three steps from 1.0 give
  // 1.3000000000000003. From 2.9000000000000017 the next step would pass 3.0 and is held there;
  // going down, 0.5000000000000001 is followed by 0.5, the lower limit.
  struct Step {
    const char* item;  // m11 Actual Size, m12 Zoom In, m13 Zoom Out
    int times;
    double factor;
  } steps[] = {
      {"m12", 3, 1.3000000000000003},
      {"m12", 16, 2.9000000000000017},
      {"m12", 1, 3.0},
      {"m12", 2, 3.0},
      {"m11", 1, 1.0},
      {"m13", 5, 0.5000000000000001},
      {"m13", 1, 0.5},
      {"m13", 3, 0.5},
      {"m11", 1, 1.0},
      {"m12", 5, 1.5000000000000004},
      {"m13", 5, 1.0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.item) + " x" + std::to_string(s.times));
    for (int i = 0; i < s.times; ++i) activate(c.app, s.item);
    // The stored number is compared exactly, so computing the factor in another way, such as 1.0 +
    // 3 * 0.1 rounded, would show up here. The view's level is allowed a few units in the last
    // place.
    EXPECT_EQ(stored_zoom(c.app), s.factor);
    EXPECT_DOUBLE_EQ(webkit_web_view_get_zoom_level(c.view), s.factor);
  }

  // The page sees the zoom: at 3.0 its layout viewport is a third as wide.
  for (int i = 0; i < 20; ++i) activate(c.app, "m12");
  // Twenty steps of 0.1 are what it takes from 1.0, where the table ends, to the upper limit.
  ASSERT_EQ(stored_zoom(c.app), 3.0);
  // innerWidth is a whole number, so tripling it magnifies the rounding: a width of 1280 becomes
  // 426 or 427, and three times that is 1278 or 1281. The new layout arrives some time after the
  // zoom call, hence the polling.
  EXPECT_TRUE(spin_until([&] { return std::abs(inner_width() * 3 - width_at_one) <= 3; }, 5s))
      << inner_width() << " vs " << width_at_one;
}

TEST(Online, WithoutAMainWindowOnlyTheStoredZoomAndTheOnTopFlagChange) {
  shell::AppDefinition definition = client_definition();
  // The window is otherwise the usual one; with this label a lookup of "main" finds nothing, while
  // a live window remains in which a misdirected action would be visible.
  definition.windows[0].label = "other";
  shell::App app = launch_client(std::move(definition));
  shell::Window other = *app.get_window("other");
  WebKitWebView* view = webview_of(other);
  GtkWindow* window = gtk_window_of(other);
  const std::string url = std::string(kService) + "/studio";
  go(view, url);
  ASSERT_TRUE(wait_until_managed(window));
  ASSERT_TRUE(eval_json(view, "(window.__untouched = true, 0)"));

  activate(app, "m12");
  EXPECT_EQ(stored_zoom(app), 1.1);
  activate(app, "m12");
  EXPECT_EQ(stored_zoom(app), 1.2000000000000002);  // the second step starts from the first
  activate(app, "m11");
  EXPECT_EQ(stored_zoom(app), 1.0);
  activate(app, "m13");
  EXPECT_EQ(stored_zoom(app), 0.9);
  // The last stored factor is 0.9, so a view that had been zoomed along with it would not read
  // 1.0.
  EXPECT_EQ(webkit_web_view_get_zoom_level(view), 1.0);

  // The flag is reached by its qualified name and not through `app`, so its starting value is
  // checked before the toggle is judged.
  ASSERT_FALSE(zentrope_desktop_lib::menu::always_on_top_state);
  activate(app, "m14");
  EXPECT_TRUE(zentrope_desktop_lib::menu::always_on_top_state);

  std::size_t loads = page_loads_seen();
  // Covers navigation (m16), language (m39, m41), reload (m10), sign-out (m53) and full screen
  // (m9), each of which needs the main window.
  for (const char* item : {"m16", "m39", "m41", "m10", "m53", "m9"}) activate(app, item);
  // There is no event to wait for when nothing should happen, so the main loop runs for a fixed
  // time in which an unwanted effect could appear.
  spin_for(1500ms);
  EXPECT_EQ(current_uri(view), url);
  EXPECT_EQ(eval_json(view, "window.__untouched === true").value_or(false), true);
  EXPECT_EQ(page_loads_seen(), loads);
  // One snapshot serves both checks. The absent ABOVE state belongs to the m14 above: its flag
  // changed, but no window was raised.
  auto state = wm_state(window);
  EXPECT_EQ(state.count("_NET_WM_STATE_FULLSCREEN"), 0u);
  EXPECT_EQ(state.count("_NET_WM_STATE_ABOVE"), 0u);
}

TEST(Online, FullScreenAndAlwaysOnTopToggleAsTheWindowManagerReports) {
  Client c;
  // Requests to change the state are addressed to the window manager, so it must know the window
  // before the first toggle.
  ASSERT_TRUE(wait_until_managed(c.window));
  struct Case {
    const char* item;
    const char* wm_atom;
    GdkWindowState read_back;  // what the toggle asks the window before it switches
  } cases[] = {
      {"m9", "_NET_WM_STATE_FULLSCREEN", GDK_WINDOW_STATE_FULLSCREEN},
      // The on-top toggle keeps its own flag and never reads the window's state.
      {"m14", "_NET_WM_STATE_ABOVE", GdkWindowState{}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.item);
    ASSERT_FALSE(wm_reports(c.window, k.wm_atom));
    activate(c.app, k.item);
    // The second activation has to wait for this. The full-screen toggle decides from the window's
    // state, so before the change has reached this process it would ask for full screen again
    // instead of leaving it.
    EXPECT_TRUE(wait_for_wm_state(c.window, k.wm_atom, true, k.read_back)) << k.wm_atom;
    activate(c.app, k.item);
    EXPECT_TRUE(wait_for_wm_state(c.window, k.wm_atom, false, k.read_back)) << k.wm_atom;
  }
  // Two activations of m14 bring the flag back to its start, in step with what the window manager
  // showed.
  EXPECT_FALSE(zentrope_desktop_lib::menu::always_on_top_state);

  // Full screen covers the whole 1920 x 1080 screen and gives the size back when it ends.
  int w = 0, h = 0;
  gtk_window_get_size(c.window, &w, &h);
  // Copied because `w` and `h` are overwritten by the polling below and the original size is
  // needed again at the end.
  const int normal_width = w, normal_height = h;
  activate(c.app, "m9");
  ASSERT_TRUE(
      wait_for_wm_state(c.window, "_NET_WM_STATE_FULLSCREEN", true, GDK_WINDOW_STATE_FULLSCREEN));
  // The state can be announced before the new size has been applied, so the size gets a wait of
  // its own.
  EXPECT_TRUE(spin_until(
      [&] {
        gtk_window_get_size(c.window, &w, &h);
        return w == 1920 && h == 1080;
      },
      5s))
      << w << "x" << h;
  activate(c.app, "m9");
  ASSERT_TRUE(
      wait_for_wm_state(c.window, "_NET_WM_STATE_FULLSCREEN", false, GDK_WINDOW_STATE_FULLSCREEN));
  EXPECT_TRUE(spin_until(
      [&] {
        gtk_window_get_size(c.window, &w, &h);
        return w == normal_width && h == normal_height;
      },
      5s))
      << w << "x" << h;
}

TEST(Online, RecordToggleRaisesTheEventWithNullForPagesAndHostListeners) {
  Client c;
  go(c.view, std::string(kService) + "/studio");
  listen_for_record_toggle(c.view);
  std::vector<std::string> host_payloads;
  c.app.listen("record-toggle", [&](const shell::Event& e) { host_payloads.push_back(e.payload); });

  activate(c.app, "m6");
  // Delivery into the page is asynchronous, so its array is polled. The fatal check also guards
  // the indexing by 0 below.
  ASSERT_TRUE(spin_until([&] { return record_toggles(c.view).size() == 1; }, 5s));
  EXPECT_EQ(record_toggles(c.view)[0]["event"], "record-toggle");
  EXPECT_EQ(record_toggles(c.view)[0]["payload"], nullptr);
  // The host listener receives the payload as JSON text, so the same null that the page sees as a
  // value is the four-letter string "null" here.
  EXPECT_EQ(host_payloads, std::vector<std::string>{"null"});

  activate(c.app, "m6");
  EXPECT_TRUE(spin_until([&] { return record_toggles(c.view).size() == 2; }, 5s));
  EXPECT_EQ(current_uri(c.view), std::string(kService) + "/studio");
}

TEST(Online, MenuIdsOutsideTheTableChangeNothing) {
  Client c;
  const std::string url = std::string(kService) + "/studio";
  go(c.view, url);
  ASSERT_TRUE(wait_until_managed(c.window));
  listen_for_record_toggle(c.view);
  ASSERT_TRUE(eval_json(c.view, "(window.__untouched = true, 0)"));
  // Lets requests still coming from the page load reach the log before it is counted; one arriving
  // later would look like the effect of a menu id.
  spin_for(500ms);
  std::size_t requests = stand_in_requests().size();

  // Several ids are near misses of m6, differing in case, a leading zero, a blank or a missing
  // letter. A lenient match would raise "record-toggle" and show in the page's list.
  for (const char* id : {"tray-open", "m62", "M6", "m06", "m6 ", " m6", "6", "m", ""}) {
    activate(c.app, id);
  }
  spin_for(1500ms);
  EXPECT_EQ(current_uri(c.view), url);
  EXPECT_EQ(eval_json(c.view, "window.__untouched === true").value_or(false), true);
  EXPECT_EQ(record_toggles(c.view), nlohmann::json::array());
  EXPECT_EQ(stand_in_requests().size(), requests);
  EXPECT_EQ(stored_zoom(c.app), 1.0);
  EXPECT_EQ(webkit_web_view_get_zoom_level(c.view), 1.0);
  EXPECT_FALSE(zentrope_desktop_lib::menu::always_on_top_state);
  auto state = wm_state(c.window);
  EXPECT_EQ(state.count("_NET_WM_STATE_FULLSCREEN"), 0u);
  EXPECT_EQ(state.count("_NET_WM_STATE_ABOVE"), 0u);
}

TEST(Online, CommunityItemsHandTheirAddressToTheSystemOpenerAsOneArgument) {
  // A stand-in xdg-open first on PATH writes its arguments, one per NUL, to a file.
  const char* world = std::getenv("ZENTROPE_TEST_WORLD");
  ASSERT_NE(world, nullptr);
  const std::filesystem::path bin = std::filesystem::path(world) / "opener-bin";
  const std::filesystem::path record = std::filesystem::path(world) / "opener-args";
  // Succeeds as well when the directory is already there.
  std::filesystem::create_directories(bin);
  {
    // The inner scope closes the stream before the script is used: its text is flushed, and the
    // file is no longer open for writing, which would keep it from being executed.
    std::ofstream script(bin / "xdg-open");
    // The arguments go to a ".tmp" file that is then renamed. The test polls for the final name,
    // so it never finds a half-written record.
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" << record.string()
           << ".tmp'\nmv '" << record.string() << ".tmp' '" << record.string() << "'\n";
  }
  std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  std::string path = bin.string() + ":" + std::getenv("PATH");
  // Done before the client is launched, so the changed PATH is in the environment from the
  // application's start. The final 1 makes setenv replace the existing value.
  ASSERT_EQ(setenv("PATH", path.c_str(), 1), 0);

  Client c;
  const std::string page = std::string(kService) + "/studio";
  go(c.view, page);
  struct Case {
    const char* item;
    const char* url;
  } cases[] = {
      {"m45", "https://www.youtube.com/@zentrope"}, {"m46", "https://www.instagram.com/zentrope"},
      {"m47", "https://www.tiktok.com/@zentrope"},  {"m48", "https://x.com/zentrope"},
      {"m49", "https://www.threads.net/@zentrope"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.item);
    // Without this the record of the previous item would satisfy the wait at once. Removing a file
    // that doesn't exist is no error, which covers the first round.
    std::filesystem::remove(record);
    activate(c.app, k.item);
    ASSERT_TRUE(spin_until([&] { return std::filesystem::exists(record); }, 10s));
    std::ifstream in(record, std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    std::istringstream split(raw);
    // A NUL can't occur inside an argument, so it separates them without ambiguity. "a\0b\0" gives
    // two entries, with no empty one after the last NUL. An address split up, or joined by an
    // option, would not equal the one-element list.
    for (std::string arg; std::getline(split, arg, '\0');) args.push_back(arg);
    EXPECT_EQ(args, std::vector<std::string>{k.url});
  }
  // The main window is not involved.
  EXPECT_EQ(current_uri(c.view), page);
}
