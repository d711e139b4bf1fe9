// The shell's own command groups that the access manifest grants to the service's pages: every
// granted command answers the service's pages, and pages of other origins are refused each one.
#include <gtest/gtest.h>

#include "tests/support/page_tools.hpp"
#include "tests/support/test_app.hpp"

using namespace testing_support;

namespace {

// {name: {ok, value}} for each command, called with an empty argument object.
nlohmann::json call_each(WebKitWebView* view, const std::vector<std::string>& names) {
  return eval_json(view,
                   "(async names => { const out = {}; for (const n of names) {"
                   " out[n] = await __SHELL__.invoke(n, {}).then(v => ({ok: true, value: v}),"
                   " e => ({ok: false, value: e})); } return out; })(" +
                       nlohmann::json(names).dump() + ")",
                   std::chrono::seconds(30))
      .value_or(nullptr);
}

}  // namespace

TEST(Online, GrantedWindowWebviewAndPathCommandsAnswerAndOtherOriginsAreRefused) {
  shell::App app = launch_client();
  WebKitWebView* view = webview_of(*app.get_window("main"));
  std::vector<std::string> names;
  for (const auto& [key, grants] : app.definition().access.granted_commands) {
    for (const char* group : {"plugin:window|", "plugin:webview|", "plugin:path|"}) {
      if (key.starts_with(group)) names.push_back(key);
    }
  }
  ASSERT_FALSE(names.empty());

  ASSERT_TRUE(go(view, "https://zentrope.app/page")) << current_uri(view);
  nlohmann::json answers = call_each(view, names);
  ASSERT_TRUE(answers.is_object());
  for (const std::string& name : names) {
    // Queries answer; setters and the commands that need arguments say what is missing.
    const nlohmann::json& answer = answers[name];
    EXPECT_NE(answer["value"], "Command " + name + " is not implemented") << name;
    EXPECT_NE(answer["value"], "Command " + name + " not allowed by ACL") << name;
    EXPECT_FALSE(answer["value"].is_string() &&
                 answer["value"].get<std::string>().starts_with("Command "))
        << name << ": " << answer;
  }

  ASSERT_TRUE(go(view, "https://evil.example/page")) << current_uri(view);
  answers = call_each(view, names);
  ASSERT_TRUE(answers.is_object());
  for (const std::string& name : names) {
    EXPECT_EQ(answers[name],
              (nlohmann::json{{"ok", false}, {"value", "Command " + name + " not allowed by ACL"}}))
        << name;
  }
}
