// Window operations requested from other threads: carried out on the main thread, in order.
#include <gtest/gtest.h>

#include <thread>

#include "tests/support/test_app.hpp"

using namespace testing_support;
using namespace std::chrono_literals;

// Runs the client inside the test process and uses its page as the recorder: scripts evaluated
// from a worker thread push onto window.__order, which the test reads back once its main loop has
// run them. The second test destroys the native window under a handle it still holds and expects
// errors from it. Both have to turn the loop before they check results.
TEST(Offline, OperationsPostedFromAnotherThreadRunInOrderOnTheMainThread) {
  shell::App app = launch_client();
  shell::Window main = *app.get_window("main");
  WebKitWebView* view = webview_of(main);
  ASSERT_TRUE(wait_for_page(view, "app://localhost/"));
  ASSERT_TRUE(eval_json(view, "(window.__order = [], 0)"));

  std::thread worker([&] {
    (void)main.hide();
    for (int i = 0; i < 50; ++i) {
      (void)main.eval("window.__order.push(" + std::to_string(i) + ")");
    }
    (void)main.show();
    (void)main.unminimize();
    (void)main.focus();
    (void)main.eval("window.__order.push('done')");
  });
  // Joining blocks this thread without running the main loop, so the worker's calls must return
  // before they are carried out; one that waited would deadlock here.
  worker.join();
  ASSERT_TRUE(spin_until([&] {
    auto n = eval_json(view, "window.__order.length");
    return n && *n == 51;
  }));
  nlohmann::json expected = nlohmann::json::array();
  for (int i = 0; i < 50; ++i) expected.push_back(i);
  expected.push_back("done");
  EXPECT_EQ(eval_json(view, "window.__order").value(), expected);
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(gtk_window_of(main))));
}

TEST(Offline, OperationsOnAClosedWindowReportAnError) {
  shell::App app = launch_client();
  shell::Window main = *app.get_window("main");
  gtk_widget_destroy(GTK_WIDGET(gtk_window_of(main)));
  spin_for(200ms);
  EXPECT_FALSE(app.get_window("main").has_value());
  EXPECT_FALSE(main.show().ok());
  EXPECT_FALSE(main.eval("1").ok());
  EXPECT_FALSE(main.is_minimized().ok());
  // The last window is gone, so the application exits with status 0.
  EXPECT_TRUE(shell::has_exited(app));
  EXPECT_EQ(shell::exit_code(app), 0);
}
