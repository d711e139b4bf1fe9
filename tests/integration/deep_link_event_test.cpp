// Deep links that a page announces through the event commands: handled on the main thread,
// all or nothing.
#include <gtest/gtest.h>

#include "tests/support/test_app.hpp"

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

// The payload is spliced into the script as JavaScript source, so it has to be a valid expression.
void emit_from_page(WebKitWebView* view, const std::string& payload) {
  // Mapping the promise to 0 gives the evaluation a plain value to return; the assertion asks
  // whether there is a result, not whether it is truthy, so 0 passes.
  ASSERT_TRUE(eval_json(
      view, "__SHELL__.event.emit('deep-link://new-url', " + payload + ").then(() => 0)"));
}

}  // namespace

TEST(Online, APageAnnouncedLinkNavigatesTheMainWindow) {
  shell::App app = launch_client();
  WebKitWebView* view = webview_of(*app.get_window("main"));
  ASSERT_TRUE(wait_for_page(view, "https://zentrope.app/start"));
  emit_from_page(view, "['zentrope://p/studio?x=1']");
  EXPECT_TRUE(wait_for_page(view, "https://zentrope.app/studio?x=1")) << current_uri(view);
}

TEST(Online, AnnouncementsThatAreNotAllLinksAreIgnoredWhole) {
  shell::App app = launch_client();
  WebKitWebView* view = webview_of(*app.get_window("main"));
  ASSERT_TRUE(wait_for_page(view, "https://zentrope.app/start"));
  // In turn: a link beside a number, an object instead of an array, a string that is no link, and
  // a link with q where p belongs.
  for (const char* payload : {"['zentrope://p/one', 7]", "{url: 'zentrope://p/two'}",
                              "['no url at all']", "['zentrope://q/three']"}) {
    emit_from_page(view, payload);
  }
  // Staying put raises no event to wait for, so the test spins for a fixed time.
  spin_for(1500ms);
  EXPECT_EQ(current_uri(view), "https://zentrope.app/start");
}
