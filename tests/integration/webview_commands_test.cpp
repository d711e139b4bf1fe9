// The web-view command group from a hosted page: the web views, their place and size against the
// page's own viewport, and the web inspector, which only the user can make available.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/page_tools.hpp"
#include "tests/support/test_app.hpp"

using namespace testing_support;

namespace {

struct Client {
  shell::App app = launch_client();
  WebKitWebView* view = webview_of(*app.get_window("main"));
  Client() {
    webkit_web_view_load_uri(view, "https://zentrope.app/page");
    EXPECT_TRUE(wait_for_page(view, "https://zentrope.app/page")) << current_uri(view);
  }
};

bool inspector_open(WebKitWebView* view) {
  return webkit_web_inspector_get_web_view(webkit_web_view_get_inspector(view)) != nullptr;
}

const char* kNotEnabled =
    "developer tools are not enabled for window \"main\"; start the client with "
    "ZENTROPE_DEVTOOLS=1 to enable them";

}  // namespace

TEST(Online, WebviewQueriesDescribeThePagesViewport) {
  Client c;
  EXPECT_EQ(call_from_page(c.view, "plugin:webview|get_all_webviews"),
            resolved(nlohmann::json::array({{{"label", "main"}, {"windowLabel", "main"}}})));
  // Once the page has been laid out, its viewport is the web view.
  ASSERT_TRUE(spin_until([&] {
    auto viewport = eval_json(c.view, "window.innerWidth");
    return viewport &&
           *viewport == call_from_page(c.view, "plugin:webview|webview_size")["value"]["width"];
  }));
  auto viewport = eval_json(c.view,
                            "({width: Math.round(innerWidth * devicePixelRatio),"
                            " height: Math.round(innerHeight * devicePixelRatio)})");
  EXPECT_EQ(call_from_page(c.view, "plugin:webview|webview_size"), resolved(*viewport));
  // The web view fills the window's client area below anything the window puts above it.
  auto inner = call_from_page(c.view, "plugin:window|inner_size")["value"];
  auto at = call_from_page(c.view, "plugin:webview|webview_position")["value"];
  EXPECT_EQ(at["x"], 0);
  EXPECT_EQ(at["y"].get<int>() + (*viewport)["height"].get<int>(), inner["height"].get<int>());
  EXPECT_EQ((*viewport)["width"], inner["width"]);
  // The page's helpers say the same.
  EXPECT_EQ(eval_json(c.view, "__SHELL__.webview.size()"), *viewport);
  EXPECT_EQ(eval_json(c.view, "__SHELL__.webview.position('main')"), at);

  EXPECT_EQ(call_from_page(c.view, "plugin:webview|webview_size", "{label: 'nope'}"),
            rejected("no web view labelled \"nope\""));
}

TEST(Online, DevtoolsStayClosedUnlessTheUserAskedForThem) {
  ASSERT_EQ(std::getenv("ZENTROPE_DEVTOOLS"), nullptr);
  Client c;
  EXPECT_EQ(call_from_page(c.view, "plugin:webview|internal_toggle_devtools"),
            rejected(kNotEnabled));
  EXPECT_EQ(eval_json(c.view, "__SHELL__.webview.toggleDevtools().catch(e => e)"), kNotEnabled);
  spin_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(inspector_open(c.view));
  EXPECT_FALSE(webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(c.view)));
}

TEST(Online, DevtoolsToggleWhenTheUserStartedTheClientWithThem) {
  ASSERT_EQ(setenv("ZENTROPE_DEVTOOLS", "1", 1), 0);
  Client c;
  EXPECT_EQ(call_from_page(c.view, "plugin:webview|internal_toggle_devtools"), resolved(nullptr));
  EXPECT_TRUE(spin_until([&] { return inspector_open(c.view); }));
  EXPECT_EQ(call_from_page(c.view, "plugin:webview|internal_toggle_devtools"), resolved(nullptr));
  EXPECT_TRUE(spin_until([&] { return !inspector_open(c.view); }));
}
