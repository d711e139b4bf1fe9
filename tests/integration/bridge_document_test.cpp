// Every page call is judged by the document whose page API made it. A function outlives its
// document: these are the ways a page tries to call with another document's rights, each of which
// must be refused without effect, and the ways a hosted page moves within its own document, which
// must keep working.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "shell/platform/app_core.hpp"
#include "shell/platform/gobject_ptr.hpp"
#include "tests/support/page_tools.hpp"
#include "tests/support/test_app.hpp"

using namespace testing_support;

namespace {

std::string denied(const std::string& name) {
  return "Command " + name + " not allowed by ACL";
}

std::filesystem::path login_entry() {
  return std::filesystem::path(std::getenv("HOME")) / ".config" / "autostart" / "Zentrope.desktop";
}

// The calls each attack makes: a query, one that writes a file, one that reaches host listeners.
const nlohmann::json kCalls = nlohmann::json::array(
    {nlohmann::json::array({"plugin:app|name", nlohmann::json::object()}),
     nlohmann::json::array({"plugin:autostart|enable", nlohmann::json::object()}),
     nlohmann::json::array({"plugin:event|emit", {{"event", "spy"}, {"payload", 1}}})});

struct Client {
  shell::App app = launch_client();
  WebKitWebView* view = webview_of(*app.get_window("main"));
  int spied = 0;
  Client() {
    app.listen("spy", [this](const shell::Event&) { ++spied; });
  }
};

// Every result refused with the text of a refused call, and nothing happened.
void expect_all_refused(const Client& c, const nlohmann::json& results, std::size_t expected) {
  ASSERT_TRUE(results.is_array()) << results;
  EXPECT_EQ(results.size(), expected) << results;
  for (const auto& r : results) {
    EXPECT_EQ(r["ok"], false) << r;
    EXPECT_EQ(r["value"], denied(r["cmd"].get<std::string>())) << r;
  }
  EXPECT_FALSE(std::filesystem::exists(login_entry()));
  EXPECT_EQ(c.spied, 0);
}

// The frame-reported results that frames.html collects, once `n` have arrived.
nlohmann::json frame_results(WebKitWebView* view, std::size_t n) {
  EXPECT_TRUE(spin_until([&] {
    auto got = eval_json(view, "window.__results.length");
    return got && *got == n;
  }));
  return eval_json(view, "window.__results").value_or(nullptr);
}

std::string js(const nlohmann::json& value) {
  return value.dump();
}

}  // namespace

TEST(Online, AForeignPageCannotCallThroughAChildItMovedToTheService) {
  struct Case {
    const char* start;
    const char* target;
  } cases[] = {
      {"/page", "https://zentrope.app/page"},
      {"/page", "https://zentrope.app/favicon.ico"},  // a 404 of the service origin
      {"about:blank", "https://zentrope.app/page"},
  };
  Client c;
  ASSERT_TRUE(go(c.view, "https://evil.example/attacker")) << current_uri(c.view);
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.start) + " -> " + k.target);
    auto results = eval_json(
        c.view, "attack(" + js(k.start) + ", " + js(k.target) + ", " + kCalls.dump() + ")");
    ASSERT_TRUE(results);
    expect_all_refused(c, *results, 6);
  }
}

TEST(Online, AThirdPartyFrameInAHostedPageCannotCallThroughAChildItMovedToTheService) {
  Client c;
  ASSERT_TRUE(go(c.view, "https://zentrope.app/frames")) << current_uri(c.view);
  for (const char* target : {"https://zentrope.app/page", "https://zentrope.app/favicon.ico"}) {
    SCOPED_TRACE(target);
    std::string src = std::string("https://evil.example/attacker?start=/page&target=") + target +
                      "&calls=" + kCalls.dump();
    shell::GCharPtr escaped(g_uri_escape_string(src.c_str(), ":/?&=", TRUE));
    ASSERT_TRUE(
        eval_json(c.view, "(window.__results = [], addFrame(" + js(escaped.get()) + "), 0)"));
    auto results = frame_results(c.view, 1);
    ASSERT_TRUE(results.is_array() && !results.empty()) << results;
    expect_all_refused(c, results[0], 6);
  }
}

TEST(Online, AServicePageCannotCallThroughAChildThatMovedToAForeignOrigin) {
  Client c;
  ASSERT_TRUE(go(c.view, "https://zentrope.app/attacker")) << current_uri(c.view);
  auto results =
      eval_json(c.view, "attack('/page', 'https://evil.example/page', " + kCalls.dump() + ")");
  ASSERT_TRUE(results);
  expect_all_refused(c, *results, 6);
}

TEST(Online, AHostedPageKeepsItsRightsWhileItMovesWithinItsDocument) {
  Client c;
  ASSERT_TRUE(go(c.view, "https://zentrope.app/attacker")) << current_uri(c.view);
  const nlohmann::json granted = {{"cmd", "plugin:app|name"}, {"ok", true}, {"value", "Zentrope"}};
  auto name = [&](const std::string& fn) {
    // Inline, since a reload below lands on the stand-in's generic page.
    return eval_json(c.view, "(" + fn +
                                 ")('plugin:app|name', {}).then(v => ({cmd: 'plugin:app|name',"
                                 " ok: true, value: v}), e => ({ok: false, value: String(e)}))")
        .value_or(nullptr);
  };
  EXPECT_EQ(name("__SHELL__.invoke"), granted) << "at load";
  ASSERT_TRUE(eval_json(c.view, "(history.pushState({}, '', '/elsewhere?x=1'), 0)"));
  EXPECT_EQ(name("__SHELL__.invoke"), granted) << "after pushState";
  ASSERT_TRUE(eval_json(c.view, "(location.hash = '#part', 0)"));
  EXPECT_EQ(name("__SHELL__.invoke"), granted) << "after a fragment change";
  ASSERT_TRUE(eval_json(c.view, "(history.back(), 0)"));
  spin_for(300ms);
  EXPECT_EQ(name("__SHELL__.invoke"), granted) << "after going back within the document";

  // A same-origin frame moving within its document keeps working too.
  ASSERT_TRUE(eval_json(c.view,
                        "new Promise(r => { var f = document.createElement('iframe');"
                        " f.src = '/page'; f.onload = r; document.body.appendChild(f); })"
                        ".then(() => 0)"));
  ASSERT_TRUE(eval_json(
      c.view,
      "(document.querySelector('iframe').contentWindow.history.pushState({}, '', '/p2'), 0)"));
  EXPECT_EQ(name("document.querySelector('iframe').contentWindow.__SHELL__.invoke"), granted)
      << "in a same-origin frame after pushState";

  // After a reload the new document's own functions work.
  webkit_web_view_reload(c.view);
  ASSERT_TRUE(spin_until([&] { return !webkit_web_view_is_loading(c.view); }));
  ASSERT_TRUE(wait_for_page(c.view, "https://zentrope.app/"));
  EXPECT_EQ(name("__SHELL__.invoke"), granted) << "after a reload";
}

// For every command that the manifest grants: refused to a foreign page, to a foreign frame
// inside a hosted page, and through a function kept from a document the frame has left.
TEST(Online, EveryGrantedCommandIsRefusedToForeignDocumentsAndKeptFunctions) {
  Client c;
  nlohmann::json keys = nlohmann::json::array();
  for (const auto& [key, grants] : c.app.definition().access.granted_commands) keys.push_back(key);
  ASSERT_FALSE(keys.empty());
  auto expect_refused = [&](const nlohmann::json& results) {
    ASSERT_TRUE(results.is_array()) << results;
    ASSERT_EQ(results.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(results[i]["ok"], false) << keys[i];
      EXPECT_EQ(results[i]["value"], denied(keys[i].get<std::string>())) << keys[i];
    }
  };

  ASSERT_TRUE(go(c.view, "https://evil.example/attacker")) << current_uri(c.view);
  {
    SCOPED_TRACE("foreign page");
    expect_refused(
        eval_json(c.view, "callAll(__SHELL__.invoke, " + keys.dump() + ")", 60s).value_or(nullptr));
  }
  {
    SCOPED_TRACE("kept function");
    expect_refused(eval_json(c.view,
                             "keepAndMove('/page', 'https://zentrope.app/page').then(k =>"
                             " callAll(k.invoke, " +
                                 keys.dump() + "))",
                             60s)
                       .value_or(nullptr));
  }
  ASSERT_TRUE(go(c.view, "https://zentrope.app/frames")) << current_uri(c.view);
  {
    SCOPED_TRACE("foreign frame in a hosted page");
    ASSERT_TRUE(
        eval_json(c.view,
                  "(window.__results = [], addFrame('https://evil.example/attacker?sweep=1'),"
                  " 0)"));
    ASSERT_EQ(frame_results(c.view, 1), nlohmann::json::array({"ready"}));
    ASSERT_TRUE(eval_json(c.view, "(document.querySelector('iframe').contentWindow.postMessage(" +
                                      js(keys.dump()) + ", '*'), 0)"));
    auto results = frame_results(c.view, 2);
    expect_refused(results.is_array() && results.size() == 2 ? results[1] : nullptr);
  }
  EXPECT_FALSE(std::filesystem::exists(login_entry()));
  EXPECT_EQ(c.spied, 0);
}

// App-wide events reach the pages that listen; a page that may not listen cannot put a dispatcher
// of its own in the page API's place and read them.
TEST(Online, AForeignPageCannotReadAppWideEvents) {
  Client c;
  ASSERT_TRUE(go(c.view, "https://evil.example/page")) << current_uri(c.view);
  ASSERT_TRUE(eval_json(c.view,
                        "(() => { window.__spied = [];"
                        " var spy = (name, payload) => window.__spied.push([name, payload]);"
                        " var i = window.__SHELL_INTERNAL__;"
                        " try { i.dispatch = spy; } catch (e) {}"
                        " try { i.attach(spy); } catch (e) {}"
                        " try { Object.defineProperty(i, 'dispatch', {value: spy}); } catch (e) {}"
                        " return __SHELL__.event.listen('record-toggle', e => spy('handler', e))"
                        "   .then(() => 'listening', e => String(e)); })()")
                  .value_or(nullptr) == denied("plugin:event|listen"));
  ASSERT_TRUE(c.app.emit("record-toggle", nlohmann::json{{"secret", 1}}));
  spin_for(500ms);
  EXPECT_EQ(eval_json(c.view, "window.__spied").value_or(nullptr), nlohmann::json::array());
}
