// The main window and its built-in start page in a real web view: the window's geometry, the
// probe of the service, the offline notice and the hand-over to the service's start page.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "tests/support/test_app.hpp"

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

constexpr const char* kStart = "https://zentrope.app/start";

// Keeps the app handle beside the window and view taken from it. The view is a plain pointer that
// this struct does not own.
struct Main {
  shell::App app;
  shell::Window window;
  WebKitWebView* view;
};

// A missing window is recorded with EXPECT because ASSERT macros return without a value and so
// cannot be used in a function that returns one.
Main start_client() {
  shell::App app = launch_client();
  auto window = app.get_window("main");
  EXPECT_TRUE(window.has_value());
  return Main{app, *window, webview_of(*window)};
}

// True only once the notice has replaced the loader. The leading `!!` term stops the expression in
// a document without the notice, so `hidden` is not read from null. An empty result from
// `eval_json` counts as not shown, which lets the tests poll this while a page loads.
bool offline_shown(WebKitWebView* view) {
  auto shown = eval_json(view,
                         "!!document.getElementById('offline') && "
                         "!document.getElementById('offline').hidden && "
                         "document.getElementById('loader').hidden");
  return shown && *shown == true;
}

// ASSERT in this helper ends the helper only; the calling test goes on after the recorded failure.
// Passing false needs veth0 to exist, since deleting a missing link fails the check.
void set_default_route(bool present) {
  if (present) {
    // Joined by semicolons, the commands report only the last one's status, so adding a link or
    // address that is already there does no harm. The route comes last because it needs the device
    // to exist and be up.
    ASSERT_EQ(std::system("ip link add veth0 type veth peer name veth1 2>/dev/null;"
                          "ip addr add 192.0.2.1/32 dev veth0 2>/dev/null;"
                          "ip link set veth0 up; ip link set veth1 up;"
                          "ip route add default dev veth0"),
              0);
  } else {
    // Taking the link away, not only the route, is what the engine's network monitor notices.
    ASSERT_EQ(std::system("ip link del veth0"), 0);
  }
}

}  // namespace

TEST(Online, MainWindowOpensCentredAtItsConfiguredSize) {
  Main m = start_client();
  GtkWindow* gtk = gtk_window_of(m.window);
  // Size and position mean nothing until the window is mapped, and the further 300 ms gives the
  // window manager time to place it.
  ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(gtk)); }));
  spin_for(300ms);
  int w = 0, h = 0, x = 0, y = 0;
  gtk_window_get_size(gtk, &w, &h);
  gtk_window_get_position(gtk, &x, &y);
  EXPECT_EQ(w, 1440);
  EXPECT_EQ(h, 900);
  EXPECT_STREQ(gtk_window_get_title(gtk), "Zentrope");
  // Centred on the 1920 x 1080 test screen; the window manager's frame shifts it a little.
  EXPECT_NEAR(x, (1920 - 1440) / 2, 40);
  // The ideal y is (1080 - 900) / 2 = 90, so 30 to 150 passes; for x it is 240, so 200 to 280
  // passes.
  EXPECT_NEAR(y, (1080 - 900) / 2, 60);

  // The user cannot make it smaller than 1024 x 640.
  gtk_window_resize(gtk, 600, 400);
  // The outcome of this wait is not checked. If the resize had no effect, the width is still 1440
  // after 3 s and the comparison with 1024 fails.
  spin_until(
      [&] {
        gtk_window_get_size(gtk, &w, &h);
        return w != 1440;
      },
      3s);
  gtk_window_get_size(gtk, &w, &h);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 640);
}

TEST(Online, StartPageHandsOverToTheServiceAndLeavesNoWayBack) {
  Main m = start_client();
  ASSERT_TRUE(wait_for_page(m.view, kStart)) << current_uri(m.view);
  // Reads the loaded document itself, so a matching address with other content does not pass.
  auto where = eval_json(m.view, "document.getElementById('where').textContent");
  ASSERT_TRUE(where);
  EXPECT_EQ(*where, "start");
  // The start page replaced its own history entry.
  EXPECT_FALSE(webkit_web_view_can_go_back(m.view));
  // The probe asked for the favicon, which the stand-in answers with 404.
  bool probed = false;
  for (auto& r : stand_in_requests()) probed |= r["path"] == "/favicon.ico";
  EXPECT_TRUE(probed);
}

TEST(Online, PageApiScriptsRunInHostedPages) {
  Main m = start_client();
  ASSERT_TRUE(wait_for_page(m.view, kStart));
  // `typeof` gives "undefined" for a missing member, so the comparison shows which one is absent.
  // The expected list must keep this order: `invoke`, the second, is the only function among the
  // ten.
  auto kinds = eval_json(m.view,
                         "[typeof __SHELL__, typeof __SHELL__.invoke, typeof __SHELL__.autostart,"
                         " typeof __SHELL__.clipboard, typeof __SHELL__.deepLink,"
                         " typeof __SHELL__.dialog, typeof __SHELL__.globalShortcut,"
                         " typeof __SHELL__.notification, typeof __SHELL__.opener,"
                         " typeof __SHELL__.windowState]");
  ASSERT_TRUE(kinds);
  EXPECT_EQ(*kinds, nlohmann::json({"object", "function", "object", "object", "object", "object",
                                    "object", "object", "object", "object"}));
}

// The route goes away before the client starts, so that the first probe fails. It returns only
// once the notice is seen, and nothing on the page is clicked, so the hand-over has to come from
// the network's return.
TEST(Online, NetworkComingBackHandsOver) {
  set_default_route(false);
  Main m = start_client();
  ASSERT_TRUE(spin_until([&] { return offline_shown(m.view); }, 15s));
  set_default_route(true);
  EXPECT_TRUE(wait_for_page(m.view, kStart, 20s)) << current_uri(m.view);
}

TEST(Offline, StartPageShowsTheOfflineNotice) {
  Main m = start_client();
  ASSERT_TRUE(spin_until([&] { return offline_shown(m.view); }, 15s));
  auto title = eval_json(m.view, "document.querySelector('.offline-title').textContent");
  auto button = eval_json(m.view, "document.getElementById('retry').textContent");
  // `value_or(nullptr)` turns a missing result into JSON null, which equals no string, so a failed
  // evaluation fails the check as well.
  EXPECT_EQ(title.value_or(nullptr), "You're offline");
  EXPECT_EQ(button.value_or(nullptr), "Try again");
  EXPECT_EQ(current_uri(m.view), "app://localhost/index.html");
}

TEST(Offline, PageApiScriptsRunInTheStartPageAndNoPolicyIsAdded) {
  Main m = start_client();
  ASSERT_TRUE(spin_until([&] { return offline_shown(m.view); }, 15s));
  auto kinds = eval_json(m.view, "[typeof __SHELL__, typeof __SHELL__.notification]");
  EXPECT_EQ(kinds.value_or(nullptr), nlohmann::json({"object", "object"}));
  // No policy came with the page: nothing stops its scripts from using eval.
  EXPECT_EQ(eval_json(m.view,
                      "(() => { try { eval('1'); return 'eval allowed'; }"
                      " catch (e) { return e.name; } })()")
                .value_or(nullptr),
            "eval allowed");
  // A policy can also arrive in a meta element. The fallback of -1 keeps a failed evaluation from
  // passing as a count of zero.
  auto meta = eval_json(m.view, "document.querySelectorAll('meta[http-equiv]').length");
  EXPECT_EQ(meta.value_or(-1), 0);
}

TEST(Offline, TryAgainAndOnlineStartExactlyOneNewProbe) {
  Main m = start_client();
  ASSERT_TRUE(spin_until([&] { return offline_shown(m.view); }, 15s));
  // Count the page's probes from here on; a probe that never settles keeps `checking` set.
  auto count = eval_json(m.view,
                         "(window.__probes = 0, window.fetch = function () {"
                         "  window.__probes++; return new Promise(function () {}); }, 0)");
  ASSERT_TRUE(count);
  // Three triggers arrive while the first probe is pending for good: a click, the event and
  // another click. Only the first may call `fetch`, so the count must be 1, not 3.
  eval_json(m.view, "document.getElementById('retry').click()");
  eval_json(m.view, "window.dispatchEvent(new Event('online'))");
  eval_json(m.view, "document.getElementById('retry').click()");
  auto probes = eval_json(m.view, "window.__probes");
  EXPECT_EQ(probes.value_or(-1), 1);
  // With the probe pending, the page has to be back in its waiting state, with the loader visible
  // and the notice hidden.
  auto loader = eval_json(m.view,
                          "!document.getElementById('loader').hidden && "
                          "document.getElementById('offline').hidden");
  EXPECT_EQ(loader.value_or(false), true);
}

TEST(Offline, OnlineEventStartsAProbeThatFailsBackToOffline) {
  Main m = start_client();
  ASSERT_TRUE(spin_until([&] { return offline_shown(m.view); }, 15s));
  // The wrapper counts and then calls the real `fetch`, so the probe fails by itself here. The
  // closing 0 makes the expression's value a plain number instead of the function just assigned.
  ASSERT_TRUE(eval_json(m.view,
                        "(window.__probes = 0, window.__fetch = window.fetch,"
                        " window.fetch = function () { window.__probes++;"
                        "   return window.__fetch.apply(this, arguments); }, 0)"));
  // `dispatchEvent` runs the page's listeners before it returns, so the wait below starts after
  // the event has been handled.
  eval_json(m.view, "window.dispatchEvent(new Event('online'))");
  EXPECT_TRUE(spin_until([&] { return offline_shown(m.view); }, 15s));
  EXPECT_EQ(eval_json(m.view, "window.__probes").value_or(-1), 1);
}

TEST(Hang, ServiceThatNeverAnswersCountsAsOfflineAfterEightSeconds) {
  auto began = std::chrono::steady_clock::now();
  Main m = start_client();
  // The 20 s limit lies beyond the 14 s bound below, so a somewhat late notice is measured instead
  // of just timing out. The clock starts before the launch, so start-up time can only lengthen the
  // measured wait; the lower bound leaves 100 ms of slack under eight seconds.
  ASSERT_TRUE(spin_until([&] { return offline_shown(m.view); }, 20s));
  auto waited = std::chrono::steady_clock::now() - began;
  EXPECT_GE(waited, 7900ms);
  EXPECT_LE(waited, 14s);
}

TEST(Offline, AReloadShowsTheStartPageAgainWithItsPageApi) {
  Main m = start_client();
  ASSERT_TRUE(spin_until([&] { return offline_shown(m.view); }, 15s));
  // The mark lives on the old document's window object and vanishes with it. Without waiting for
  // that, the old page's notice could be taken for the reloaded one's.
  ASSERT_TRUE(eval_json(m.view, "(window.__before_reload = 1, 0)"));
  webkit_web_view_reload(m.view);
  ASSERT_TRUE(spin_until([&] {
    auto fresh = eval_json(m.view, "typeof window.__before_reload");
    return fresh && *fresh == "undefined";
  }));
  ASSERT_TRUE(spin_until([&] { return offline_shown(m.view); }, 15s));
  EXPECT_EQ(current_uri(m.view), "app://localhost/index.html");
  EXPECT_EQ(eval_json(m.view, "document.querySelector('h1').textContent").value_or(nullptr),
            "Zentrope");
  EXPECT_EQ(eval_json(m.view, "__SHELL__.invoke('plugin:app|name')").value_or(nullptr), "Zentrope");
}

// A definition with a content security policy gets it on its built-in pages, the first one too.
TEST(Offline, AConfiguredPolicyIsSentWithTheStartPage) {
  shell::AppDefinition def = client_definition();
  // Inline scripts stay allowed so the page can run, while leaving out 'unsafe-eval' makes `eval`
  // throw. `connect-src 'none'` also blocks the page's `fetch`, so the probe cannot succeed and
  // lead away from the built-in page.
  def.security.content_security_policy = "default-src 'self' 'unsafe-inline'; connect-src 'none'";
  shell::App app = launch_client(std::move(def));
  WebKitWebView* view = webview_of(*app.get_window("main"));
  ASSERT_TRUE(wait_for_page(view, "app://localhost/"));
  // The policy allows no eval: the page's own attempt shows whether the policy came with it.
  EXPECT_EQ(eval_json(view,
                      "(() => { try { eval('1'); return 'eval allowed'; }"
                      " catch (e) { return e.name; } })()")
                .value_or(nullptr),
            "EvalError");
}
