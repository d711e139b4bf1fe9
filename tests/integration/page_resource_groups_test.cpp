// Every granted command of the groups of page-made things (menus, trays, images, resources) has
// a handler, and the access check still stands in front of each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_app.hpp"

using namespace testing_support;

namespace {

// The granted keys of the four groups, as the client's own manifest lists them.
std::vector<std::string> granted_keys(const shell::App& app) {
  std::vector<std::string> keys;
  for (const auto& [key, grants] : app.definition().access.granted_commands) {
    for (const char* prefix :
         {"plugin:menu|", "plugin:tray|", "plugin:image|", "plugin:resources|"}) {
      if (key.rfind(prefix, 0) == 0) keys.push_back(key);
    }
  }
  return keys;
}

nlohmann::json call_from_page(WebKitWebView* view, const std::string& cmd) {
  auto r =
      eval_json(view, "__SHELL__.invoke(" + nlohmann::json(cmd).dump() +
                          ", {}).then(v => ({ok: true, value: v}), e => ({ok: false, value: e}))");
  return r.value_or(nlohmann::json{{"ok", false}, {"value", "no answer"}});
}

void go(WebKitWebView* view, const std::string& url) {
  webkit_web_view_load_uri(view, url.c_str());
  ASSERT_TRUE(wait_for_page(view, url)) << current_uri(view);
}

}  // namespace

TEST(OnlineResourceGroups, EveryGrantedCommandAnswersAndOtherOriginsAreRefusedEachOfThem) {
  shell::App app = launch_client();
  WebKitWebView* view = webview_of(*app.get_window("main"));
  std::vector<std::string> keys = granted_keys(app);
  ASSERT_FALSE(keys.empty());

  go(view, "https://zentrope.app/page");
  for (const std::string& key : keys) {
    // Without arguments most commands say what they miss; none may say it is not there.
    auto got = call_from_page(view, key);
    std::string text = got["value"].is_string() ? got["value"].get<std::string>() : "";
    EXPECT_EQ(text.find("is not implemented"), std::string::npos) << key << ": " << text;
    EXPECT_EQ(text.find("not allowed by ACL"), std::string::npos) << key << ": " << text;
    EXPECT_NE(text, "no answer") << key;
  }

  go(view, "https://evil.example/page");
  for (const std::string& key : keys) {
    EXPECT_EQ(call_from_page(view, key),
              (nlohmann::json{{"ok", false}, {"value", "Command " + key + " not allowed by ACL"}}))
        << key;
  }
}
