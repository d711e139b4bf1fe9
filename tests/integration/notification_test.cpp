// Desktop notifications from hosted pages, received by a stand-in notification daemon on the
// test world's session bus.
#include <gtest/gtest.h>

#include "tests/support/page_tools.hpp"
#include "tests/support/test_app.hpp"

using namespace testing_support;

namespace {

// `app` must stay first, since the view is taken from its window. Nothing here waits for a page,
// so a test has to load or await one before it calls into it.
struct Client {
  shell::App app = launch_client();
  WebKitWebView* view = webview_of(*app.get_window("main"));
};

// Reads the log from its start on each call and keeps its order, so results are cumulative over a
// test and an index stands for the same call each time.
std::vector<nlohmann::json> calls_of(const std::filesystem::path& log, const std::string& call) {
  std::vector<nlohmann::json> out;
  for (auto& entry : json_lines(log)) {
    if (entry["call"] == call) out.push_back(entry);
  }
  return out;
}

// Waits until the daemon has logged `n` calls of `call`, and returns them.
std::vector<nlohmann::json> wait_for_calls(const std::filesystem::path& log,
                                           const std::string& call, std::size_t n) {
  // The outcome of the wait is ignored: after 10 seconds whatever has been logged is returned.
  // Callers therefore check the size, which also reveals more calls than expected.
  spin_until([&] { return calls_of(log, call).size() >= n; }, std::chrono::seconds(10));
  return calls_of(log, call);
}

// These are the ids the page knows its notifications by, in the order the command lists them; the
// daemon's log has its own.
std::vector<int> active_ids(WebKitWebView* view) {
  std::vector<int> ids;
  auto active = call_from_page(view, "plugin:notification|get_active");
  for (auto& n : active["value"]) ids.push_back(n["id"].get<int>());
  return ids;
}

}  // namespace

TEST(Online, HostedPageNotificationsReachTheDaemonAndCloseAgain) {
  std::filesystem::path log = test_world() / "notifications.log";
  // The daemon is running before the client starts, so the first notification already finds it.
  ASSERT_TRUE(start_stand_in("fake_notification_daemon.py", log, {"body"}));
  Client c;
  ASSERT_TRUE(go(c.view, "https://zentrope.app/studio"));

  // The page helper, the web API and both commands each reach the daemon.
  auto helper = eval_json(c.view,
                          "__SHELL__.notification.sendNotification("
                          "{title: 'Export started', body: 'Song 1'})");
  ASSERT_TRUE(helper && helper->is_number()) << helper.value_or("no answer");
  // The trailing 0 makes the answer a plain number instead of the Notification object.
  ASSERT_TRUE(eval_json(c.view, "(new Notification('Recording', {body: 'from the web API'}), 0)"));
  auto notified = call_from_page(c.view, "plugin:notification|notify",
                                 "{options: {title: 'Plain notify', body: 'é ✓'}}");
  auto shown = call_from_page(c.view, "plugin:notification|show",
                              "{options: {title: 'Shown', icon: 'dialog-warning'}}");
  ASSERT_EQ(notified["ok"], true) << notified;
  ASSERT_EQ(shown["ok"], true) << shown;

  // One each from the page helper, the web API, `notify` and `show`.
  auto sent = wait_for_calls(log, "Notify", 4);
  ASSERT_EQ(sent.size(), 4u);
  struct Expected {
    const char* summary;
    const char* body;
    // A notification that names no icon gets the application's own; a plain icon name such as
    // "dialog-warning" is passed on unchanged.
    const char* icon;
  } expected[] = {
      {"Export started", "Song 1", "zentrope-desktop"},
      {"Recording", "from the web API", "zentrope-desktop"},
      {"Plain notify", "é ✓", "zentrope-desktop"},
      {"Shown", "", "dialog-warning"},
  };
  // The web API's notification is sent when its promise settles, so match by title.
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.summary);
    auto it =
        std::find_if(sent.begin(), sent.end(), [&](auto& n) { return n["summary"] == e.summary; });
    ASSERT_NE(it, sent.end());
    EXPECT_EQ((*it)["body"], e.body);
    EXPECT_EQ((*it)["app_name"], "Zentrope");
    EXPECT_EQ((*it)["app_icon"], e.icon);
    EXPECT_EQ((*it)["hints"]["desktop-entry"], "Zentrope");
  }

  // What is still shown, and closing it: by the page (cancel), by the user (the daemon's signal),
  // and all at once (remove_active without a list).
  std::vector<int> ids = active_ids(c.view);
  ASSERT_EQ(ids.size(), 4u);
  // The page names the notification by its own id, while the daemon must be asked with the id it
  // handed out. The log entry checked below shows that one was translated into the other.
  EXPECT_EQ(call_from_page(c.view, "plugin:notification|cancel",
                           "{notifications: [" + std::to_string(ids[0]) + "]}"),
            resolved(nullptr));
  auto closed = wait_for_calls(log, "CloseNotification", 1);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0]["id"], sent[0]["id"]);
  EXPECT_EQ(active_ids(c.view), (std::vector<int>{ids[1], ids[2], ids[3]}));

  // Calls a control method of the test daemon, which plays the user dismissing the second
  // notification. It takes the daemon's id, hence the look into the log.
  auto dismissed =
      run_tool({"gdbus", "call", "--session", "--dest", "org.freedesktop.Notifications",
                "--object-path", "/org/freedesktop/Notifications", "--method",
                "test.Control.Dismiss", std::to_string(sent[1]["id"].get<int>())});
  ASSERT_EQ(dismissed.status, 0);
  // The dismissal comes back as a signal on the bus, so the page's list shrinks a little later:
  // four, less one cancelled and one dismissed.
  EXPECT_TRUE(spin_until([&] { return active_ids(c.view).size() == 2; }));

  EXPECT_EQ(call_from_page(c.view, "plugin:notification|remove_active"), resolved(nullptr));
  // The total is one call from the cancel and two for those that were left. The dismissed
  // notification adds none, as the daemon had closed it already.
  EXPECT_EQ(wait_for_calls(log, "CloseNotification", 3).size(), 3u);
  EXPECT_EQ(call_from_page(c.view, "plugin:notification|get_active"),
            resolved(nlohmann::json::array()));
  // Closing what is no longer shown asks nothing of the daemon.
  EXPECT_EQ(call_from_page(c.view, "plugin:notification|cancel",
                           "{notifications: [" + std::to_string(ids[0]) + "]}"),
            resolved(nullptr));
}

TEST(Online, PageIdsReplaceTheirNotificationAndBatchesSendEach) {
  std::filesystem::path log = test_world() / "notifications.log";
  ASSERT_TRUE(start_stand_in("fake_notification_daemon.py", log, {"body"}));
  Client c;
  ASSERT_TRUE(go(c.view, "https://zentrope.app/studio"));

  // An id given by the page is kept and returned, so both calls answer 7 whatever number the
  // daemon assigns.
  EXPECT_EQ(call_from_page(c.view, "plugin:notification|notify",
                           "{options: {id: 7, title: 'Exporting', body: '10 %'}}"),
            resolved(7));
  EXPECT_EQ(call_from_page(c.view, "plugin:notification|notify",
                           "{options: {id: 7, title: 'Exporting', body: '90 %'}}"),
            resolved(7));
  auto sent = wait_for_calls(log, "Notify", 2);
  ASSERT_EQ(sent.size(), 2u);
  // In the notification protocol 0 asks for a new notification. The second call names the daemon's
  // id of the first, so the progress text changes in place instead of piling up.
  EXPECT_EQ(sent[0]["replaces_id"], 0);
  EXPECT_EQ(sent[1]["replaces_id"], sent[0]["id"]);
  // Two sends under one id leave one entry, with the later body.
  EXPECT_EQ(
      call_from_page(c.view, "plugin:notification|get_active"),
      resolved(nlohmann::json::array({{{"id", 7}, {"title", "Exporting"}, {"body", "90 %"}}})));

  EXPECT_EQ(call_from_page(c.view, "plugin:notification|batch",
                           "{notifications: [{title: 'One'}, {title: 'Two', silent: true}]}"),
            resolved(nullptr));
  // The log is cumulative: the two earlier calls and one for each entry of the batch.
  sent = wait_for_calls(log, "Notify", 4);
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[2]["summary"], "One");
  EXPECT_EQ(sent[3]["summary"], "Two");
  // `silent` travels as a hint that asks the daemon to play no sound.
  EXPECT_EQ(sent[3]["hints"]["suppress-sound"], true);

  // A batch with one bad entry sends none of it.
  auto bad = call_from_page(c.view, "plugin:notification|batch",
                            "{notifications: [{title: 'Three'}, {body: 'no title'}]}");
  // The first entry is valid and would have been sent if the batch were checked while sending. The
  // final count of this test shows that it wasn't.
  EXPECT_EQ(bad["ok"], false);
  // Icons that are paths or addresses are never handed to the daemon to load.
  for (const char* icon :
       {"/etc/passwd", "file:///etc/passwd", "https://evil.example/x.png", "../../icon", ""}) {
    SCOPED_TRACE(icon);
    // Counted anew for each icon, so the wait below is for this notification and `back()` is the
    // one just sent.
    std::size_t before = calls_of(log, "Notify").size();
    // Dumping the icon as JSON quotes and escapes it, which also makes it a valid string literal
    // in the page's script.
    auto r =
        call_from_page(c.view, "plugin:notification|notify",
                       "{options: {title: 'Icon', icon: " + nlohmann::json(icon).dump() + "}}");
    // An icon that isn't accepted doesn't fail the call; the notification still goes out, with the
    // application's icon.
    ASSERT_EQ(r["ok"], true) << r;
    auto now = wait_for_calls(log, "Notify", before + 1);
    ASSERT_EQ(now.size(), before + 1);
    EXPECT_EQ(now.back()["app_icon"], "zentrope-desktop");
  }
  // Two for the replaced one, two from the good batch and five from the icons; the rejected batch
  // added nothing.
  EXPECT_EQ(calls_of(log, "Notify").size(), 9u);
}

TEST(Online, BodiesAreEscapedForDaemonsThatReadMarkup) {
  std::filesystem::path log = test_world() / "notifications.log";
  // "body-markup" is the difference from the other tests: a daemon with this capability reads tags
  // in the body, so text from the page has to be escaped for it.
  ASSERT_TRUE(start_stand_in("fake_notification_daemon.py", log, {"body", "body-markup"}));
  Client c;
  ASSERT_TRUE(go(c.view, "https://zentrope.app/studio"));
  ASSERT_EQ(call_from_page(c.view, "plugin:notification|notify",
                           "{options: {title: 'T', body: '<img src=\"file:///etc/passwd\"/> & "
                           "<a href=\"https://evil.example\">x</a>'}}")["ok"],
            true);
  auto sent = wait_for_calls(log, "Notify", 1);
  ASSERT_EQ(sent.size(), 1u);
  // Each special character becomes one entity: the lone "&" is "&amp;", and "<img" is "&lt;img"
  // and not "&amp;lt;img", which escaping the ampersand last would give.
  EXPECT_EQ(sent[0]["body"],
            "&lt;img src=&quot;file:///etc/passwd&quot;/&gt; &amp; &lt;a "
            "href=&quot;https://evil.example&quot;&gt;x&lt;/a&gt;");
}

TEST(Online, PermissionsAndWhatOnlyOtherPlatformsServe) {
  Client c;
  ASSERT_TRUE(go(c.view, "https://zentrope.app/studio"));
  // The prefix and empty arguments are filled in here, so each check below shows just the command
  // and what it answers.
  auto call = [&](const char* cmd, const char* args = "{}") {
    return call_from_page(c.view, std::string("plugin:notification|") + cmd, args);
  };
  EXPECT_EQ(call("is_permission_granted"), resolved(true));
  EXPECT_EQ(call("request_permission"), resolved("granted"));
  EXPECT_EQ(call("permission_state"), resolved("granted"));
  EXPECT_EQ(call("check_permissions"), resolved("granted"));
  EXPECT_EQ(call("get_pending"), resolved(nlohmann::json::array()));
  EXPECT_EQ(call("list_channels"), resolved(nlohmann::json::array()));
  // Deleting succeeds although channels can't be created: there is nothing to delete, and that
  // isn't treated as an error.
  EXPECT_EQ(call("delete_channel", "{id: 'exports'}"), resolved(nullptr));
  EXPECT_EQ(call("create_channel", "{id: 'exports', name: 'Exports'}"),
            rejected("notification channels are not available on this platform"));
  EXPECT_EQ(call("register_action_types", "{types: []}"),
            rejected("notification action types are not available on this platform"));
  EXPECT_EQ(call("register_listener", "{event: 'actionPerformed'}"),
            rejected("notification listeners are not available on this platform"));
  // No daemon was started for this test, yet the answer concerns the argument. The options are
  // checked before the service is looked for.
  EXPECT_EQ(call("notify", "{options: {title: 'Later', schedule: {at: 1}}}"),
            rejected("invalid args `schedule` for command `notify`: scheduled notifications are "
                     "not available on this platform"));
  EXPECT_EQ(call("notify", "{options: {body: 'no title'}}"),
            rejected("command notify missing required key title"));
  EXPECT_EQ(call("cancel"), rejected("command cancel missing required key notifications"));

  // The web API's permission comes from the service once the page has loaded.
  EXPECT_TRUE(spin_until(
      [&] { return eval_json(c.view, "Notification.permission").value_or(nullptr) == "granted"; }));
  // The page's promise is awaited by the evaluation, so the comparison sees its settled value.
  EXPECT_EQ(eval_json(c.view, "Notification.requestPermission()"), "granted");
}

TEST(Online, WithoutADaemonThePageGetsAnErrorAndTheClientGoesOn) {
  Client c;
  ASSERT_TRUE(go(c.view, "https://zentrope.app/studio"));
  // One text for both routes: the command rejects with it, and the web API delivers it through
  // `onerror`.
  const std::string no_daemon =
      "cannot show the notification: no org.freedesktop.Notifications service is running on the "
      "desktop session bus";
  EXPECT_EQ(call_from_page(c.view, "plugin:notification|notify", "{options: {title: 'Hi'}}"),
            rejected(no_daemon));
  // Constructing the object doesn't report the failure, so the promise takes whichever event comes
  // first. An unexpected success resolves to 'shown' and fails the comparison instead of waiting
  // for an error that never comes.
  EXPECT_EQ(eval_json(c.view,
                      "new Promise(resolve => { const n = new Notification('Hi');"
                      " n.onerror = e => resolve(e.error); n.onshow = () => resolve('shown'); })"),
            no_daemon);
  // A notification that could not be sent isn't kept as active.
  EXPECT_EQ(call_from_page(c.view, "plugin:notification|get_active"),
            resolved(nlohmann::json::array()));
  // A command of another plugin still answers, so the failure stayed within the notification call.
  EXPECT_EQ(call_from_page(c.view, "plugin:app|name"), resolved("Zentrope"));

  // A daemon that starts later is used.
  std::filesystem::path log = test_world() / "notifications.log";
  // The client keeps running, so this shows that the earlier failure isn't remembered and the
  // service is found on the next call.
  ASSERT_TRUE(start_stand_in("fake_notification_daemon.py", log));
  EXPECT_EQ(call_from_page(c.view, "plugin:notification|notify", "{options: {title: 'Now'}}")["ok"],
            true);
  EXPECT_EQ(wait_for_calls(log, "Notify", 1).size(), 1u);
}

TEST(Offline, WithoutASessionBusNotificationsFailClearly) {
  // Must come before the client is built, so that the application starts without a bus address.
  g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
  Client c;
  ASSERT_TRUE(wait_for_page(c.view, "app://localhost/"));
  auto r = call_from_page(c.view, "plugin:notification|notify", "{options: {title: 'Hi'}}");
  // The message differs from the one for a bus without a notification service, so the two causes
  // can be told apart.
  EXPECT_EQ(r, rejected("cannot show the notification: there is no desktop session bus"));
  EXPECT_EQ(call_from_page(c.view, "plugin:app|name"), resolved("Zentrope"));
}
