// Every granted command of the groups of page-made things (menus, trays, images, resources) has
// a handler, and the access check still stands in front of each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/page_tools.hpp"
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

}  // namespace

TEST(OnlineResourceGroups, EveryGrantedCommandAnswersAndOtherOriginsAreRefusedEachOfThem) {
  shell::App app = launch_client();
  WebKitWebView* view = webview_of(*app.get_window("main"));
  std::vector<std::string> keys = granted_keys(app);
  ASSERT_FALSE(keys.empty());

  ASSERT_TRUE(go(view, "https://zentrope.app/page")) << current_uri(view);
  for (const std::string& key : keys) {
    // Without arguments most commands say what they miss; none may say it is not there.
    auto got = call_from_page(view, key);
    std::string text = got["value"].is_string() ? got["value"].get<std::string>() : "";
    EXPECT_EQ(text.find("is not implemented"), std::string::npos) << key << ": " << text;
    EXPECT_EQ(text.find("not allowed by ACL"), std::string::npos) << key << ": " << text;
    EXPECT_NE(text, "no answer") << key;
  }

  ASSERT_TRUE(go(view, "https://evil.example/page")) << current_uri(view);
  for (const std::string& key : keys) {
    EXPECT_EQ(call_from_page(view, key),
              (nlohmann::json{{"ok", false}, {"value", "Command " + key + " not allowed by ACL"}}))
        << key;
  }
}
