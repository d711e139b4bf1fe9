// The command bridge in a real web view: which pages may call which commands, judged by the
// origin of the calling frame as the engine reports it, and the program's page commands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "shell/platform/app_core.hpp"
#include "shell/platform/webview.hpp"
#include "tests/support/page_tools.hpp"
#include "tests/support/test_app.hpp"

using namespace testing_support;

namespace {

constexpr const char* kNotify = "plugin:notification|notify";
constexpr const char* kAppName = "plugin:app|name";

// The text of an access refusal. It differs from the errors for an unknown command or bad
// arguments, so comparing with it shows that the access check itself turned the call down.
std::string denied(const std::string& name) {
  return "Command " + name + " not allowed by ACL";
}

// Members are initialised in the order they are declared: view is taken from app's window, so app
// must stay first. The definition launched must have a window labelled "main".
struct Client {
  shell::App app = launch_client();
  WebKitWebView* view = webview_of(*app.get_window("main"));
};

}  // namespace

// The start page may call both the program's page commands and the granted plugin commands. The
// wait comes first so that the calls are made from that page and not from whatever the view held
// before it loaded.
TEST(Offline, StartPageReachesPageCommandsAndGrantedShellCommands) {
  Client c;
  ASSERT_TRUE(wait_for_page(c.view, "app://localhost/"));
  EXPECT_EQ(call_from_page(c.view, "set_export_progress", "{progress: 0.42}"),
            (nlohmann::json{{"ok", true}, {"value", nullptr}}));
  for (const char* cmd : {"allow_sleep", "prevent_sleep", "clear_export_progress"}) {
    EXPECT_EQ(call_from_page(c.view, cmd)["ok"], true) << cmd;
  }
  EXPECT_EQ(call_from_page(c.view, kAppName),
            (nlohmann::json{{"ok", true}, {"value", "Zentrope"}}));
  // Granted and passing the check from the start page: the command itself asks for its menu.
  EXPECT_EQ(call_from_page(c.view, "plugin:menu|append"),
            (nlohmann::json{{"ok", false}, {"value", "command append missing required key rid"}}));
  // From the start page an unknown name gets past the access check and fails at the lookup, hence
  // "not found" and not the refusal text.
  EXPECT_EQ(call_from_page(c.view, "no_such_command"),
            (nlohmann::json{{"ok", false}, {"value", "Command no_such_command not found"}}));
}

// Each case fails for a different reason: the key is absent, the payload is bytes and has no keys,
// or the value has the wrong type. The string '0.5' is not converted to a number.
TEST(Offline, PageCommandArgumentErrors) {
  Client c;
  ASSERT_TRUE(wait_for_page(c.view, "app://localhost/"));
  struct Case {
    const char* args;
    const char* error;
  } cases[] = {
      {"{}", "command set_export_progress missing required key progress"},
      {"new Uint8Array([1, 2])",
       "command set_export_progress expected a value for key progress but the IPC call used a "
       "bytes payload"},
      {"{progress: '0.5'}",
       "invalid args `progress` for command `set_export_progress`: invalid type: string \"0.5\", "
       "expected f64"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(call_from_page(c.view, "set_export_progress", k.args),
              (nlohmann::json{{"ok", false}, {"value", k.error}}))
        << k.args;
  }
}

// All three origins get the same answers. The path, query and fragment in the address show that
// they play no part in the decision.
TEST(Online, HostedOriginsReachGrantedCommandsButNotPageCommands) {
  Client c;
  for (std::string origin :
       {"https://zentrope.app", "https://www.zentrope.app", "https://staff.zentrope.app"}) {
    SCOPED_TRACE(origin);
    ASSERT_TRUE(go(c.view, origin + "/some/path?q=1#frag")) << current_uri(c.view);
    EXPECT_EQ(call_from_page(c.view, kAppName),
              (nlohmann::json{{"ok", true}, {"value", "Zentrope"}}));
    EXPECT_EQ(call_from_page(c.view, "plugin:app|version"),
              (nlohmann::json{{"ok", true}, {"value", "1.1.0"}}));
    // The name x gets the same refusal as the four page commands, whereas the start page is told
    // "not found" for an unknown name.
    for (const char* cmd :
         {"set_export_progress", "clear_export_progress", "prevent_sleep", "allow_sleep", "x"}) {
      EXPECT_EQ(call_from_page(c.view, cmd),
                (nlohmann::json{{"ok", false}, {"value", denied(cmd)}}));
    }
    // Being a plugin command is not enough: this one is refused to the hosted origins while the
    // two above are granted.
    EXPECT_EQ(call_from_page(c.view, "plugin:opener|open_path")["value"],
              denied("plugin:opener|open_path"));
  }
}

// The first address differs from a hosted origin in its scheme alone and the second in its
// subdomain, so a match on the domain or on part of the host would wrongly let them through.
TEST(Online, OtherPagesAreRefusedEveryShellCommand) {
  Client c;
  for (std::string url : {"http://zentrope.app/page", "https://other.zentrope.app/page",
                          "https://evil.example/page"}) {
    SCOPED_TRACE(url);
    ASSERT_TRUE(go(c.view, url)) << current_uri(c.view);
    for (const char* cmd : {kAppName, kNotify, "plugin:event|emit"}) {
      EXPECT_EQ(call_from_page(c.view, cmd),
                (nlohmann::json{{"ok", false}, {"value", denied(cmd)}}));
    }
  }
}

// The top page is a hosted one throughout, so the different answers can only come from the frames
// themselves.
TEST(Online, FramesAreJudgedByTheirOwnOrigin) {
  Client c;
  ASSERT_TRUE(go(c.view, "https://zentrope.app/frames")) << current_uri(c.view);
  // The third case has the first one's address but adds 'allow-scripts'. A frame sandboxed with
  // that token alone has an opaque origin, so its address gives it no rights.
  struct Case {
    const char* frame;
    bool allowed;
  } cases[] = {
      {"addFrame('https://zentrope.app/frame-probe?cmd=plugin:app|name')", true},
      {"addFrame('https://evil.example/frame-probe?cmd=plugin:app|name')", false},
      {"addFrame('https://zentrope.app/frame-probe?cmd=plugin:app|name', 'allow-scripts')", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.frame);
    // Emptying __results makes a length of 1 mean this case's reply and not an earlier one. The
    // closing 0 gives the expression a plain value whatever addFrame returns.
    ASSERT_TRUE(eval_json(c.view, "(window.__results = [], " + std::string(k.frame) + ", 0)"));
    ASSERT_TRUE(spin_until([&] {
      auto n = eval_json(c.view, "window.__results.length");
      return n && *n == 1;
    }));
    auto result = eval_json(c.view, "window.__results[0]").value();
    if (k.allowed) {
      EXPECT_EQ(result["value"], "Zentrope");
    } else {
      EXPECT_EQ(result["ok"], false);
      EXPECT_EQ(result["value"], denied(kAppName));
    }
  }
  // A data: document has an opaque origin.
  ASSERT_TRUE(eval_json(c.view,
                        "(window.__results = [], addFrame('data:text/html,<script>"
                        "__SHELL__.invoke(\"plugin:app|name\").then(v => parent.postMessage("
                        "JSON.stringify({ok: true, value: v}), \"*\"), e => parent.postMessage("
                        "JSON.stringify({ok: false, value: String(e)}), \"*\"))</script>'), 0)"));
  ASSERT_TRUE(spin_until([&] {
    auto n = eval_json(c.view, "window.__results.length");
    return n && *n == 1;
  }));
  EXPECT_EQ(eval_json(c.view, "window.__results[0]").value(),
            (nlohmann::json{{"ok", false}, {"value", denied(kAppName)}}));
}

// The page is on an origin that is granted this command in the "main" window, so the refusal comes
// from the label. Client is not used here because it looks up "main".
TEST(Online, AWindowNotLabelledMainIsRefused) {
  shell::AppDefinition def = client_definition();
  def.windows[0].label = "other";
  shell::App app = launch_client(std::move(def));
  WebKitWebView* view = webview_of(*app.get_window("other"));
  ASSERT_TRUE(go(view, "https://zentrope.app/page")) << current_uri(view);
  EXPECT_EQ(call_from_page(view, kAppName),
            (nlohmann::json{{"ok", false}, {"value", denied(kAppName)}}));
}

TEST(Online, CallsWithoutTheBridgeKeyGetNoAnswer) {
  Client c;
  // Put a script ahead of the page API that keeps the raw post function, as a hostile page
  // script could if it ran first, and reload.
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(c.view);
  // User scripts run in the order they were added, so the old ones are removed and the whole set
  // is added again with the grabbing script in front.
  webkit_user_content_manager_remove_all_scripts(content);
  std::vector<std::string> scripts = shell::page_scripts_for(*c.app.core());
  scripts.insert(scripts.begin(), "window.__grabbed = window.__shell_bridge_post__;");
  for (const std::string& s : scripts) {
    WebKitUserScript* script =
        webkit_user_script_new(s.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    // The content manager holds its own reference to the script, so this one can be given up.
    webkit_user_script_unref(script);
  }
  ASSERT_TRUE(go(c.view, "https://zentrope.app/page")) << current_uri(c.view);
  std::string key = c.app.core()->bridge_key;
  // Resolves with the reply, or with 'no answer' after 1.5 seconds. A promise settles once, so the
  // timer has no effect after a reply. Dumping the key as JSON makes it a quoted script string.
  auto with_key = [&](const std::string& k) {
    return eval_json(c.view,
                     "new Promise(resolve => { window.__grabbed(" + nlohmann::json(k).dump() +
                         ", 'plugin:app|name', '{}', (ok, json) => resolve(JSON.parse(json)));"
                         " setTimeout(() => resolve('no answer'), 1500); })");
  };
  // This call has to be answered, or the silence expected below could just mean that the grabbed
  // function does not work.
  EXPECT_EQ(with_key(key).value_or(nullptr), "Zentrope");
  EXPECT_EQ(with_key("0000").value_or(nullptr), "no answer");
  EXPECT_EQ(with_key("").value_or(nullptr), "no answer");
}

TEST(Online, EventsReachPageListenersAndHostSubscriptions) {
  Client c;
  ASSERT_TRUE(go(c.view, "https://zentrope.app/page")) << current_uri(c.view);
  // The promise of listen is awaited before the host emits; an event sent before the listener is
  // registered would be missed.
  ASSERT_TRUE(eval_json(c.view,
                        "__SHELL__.event.listen('record-toggle', e => { window.__got = e; })"
                        ".then(() => 0)"));
  ASSERT_TRUE(c.app.emit("record-toggle"));
  ASSERT_TRUE(spin_until([&] {
    // Until the event arrives __got is undefined, which has no JSON form; "|| null" gives the poll
    // a value it can test.
    auto got = eval_json(c.view, "window.__got || null");
    return got && !got->is_null();
  }));
  auto got = eval_json(c.view, "window.__got").value();
  EXPECT_EQ(got["event"], "record-toggle");
  // An emit without a payload reaches the page as null.
  EXPECT_EQ(got["payload"], nullptr);

  std::vector<std::string> seen;
  c.app.listen("from-page", [&](const shell::Event& e) { seen.push_back(e.payload); });
  EXPECT_EQ(call_from_page(c.view, "plugin:event|emit", "{event: 'from-page', payload: {a: 1}}"),
            (nlohmann::json{{"ok", true}, {"value", nullptr}}));
  // There is no wait here: the host listener must have run by the time the page's call is
  // answered. The payload reaches it as JSON text, which is why it is parsed below.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(seen[0]), (nlohmann::json{{"a", 1}}));
}

// The steps build on each other: enable writes the entry, the file is read while it exists, and
// disable removes it again.
TEST(Online, HostedPagesSwitchStartAtLogInOnAndOff) {
  Client c;
  ASSERT_TRUE(go(c.view, "https://zentrope.app/settings")) << current_uri(c.view);
  std::filesystem::path entry =
      std::filesystem::path(std::getenv("HOME")) / ".config" / "autostart" / "Zentrope.desktop";
  auto ok = [](nlohmann::json value) { return nlohmann::json{{"ok", true}, {"value", value}}; };
  // Needs a home directory without the entry; one left by an earlier run would make this true.
  EXPECT_EQ(call_from_page(c.view, "plugin:autostart|is_enabled"), ok(false));
  EXPECT_EQ(call_from_page(c.view, "plugin:autostart|enable"), ok(nullptr));
  EXPECT_EQ(call_from_page(c.view, "plugin:autostart|is_enabled"), ok(true));
  std::ifstream in(entry);
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The entry must start the running program, which in this test is the test binary itself.
  std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  // The whole text is compared, so the order of the keys and the missing final line break count
  // too.
  EXPECT_EQ(text,
            "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Zentrope\n"
            "Comment=Zentropestartup script\nExec=" +
                exe +
                " --autostart\n"
                "StartupNotify=false\nTerminal=false");
  EXPECT_EQ(call_from_page(c.view, "plugin:autostart|disable"), ok(nullptr));
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_EQ(call_from_page(c.view, "plugin:autostart|is_enabled"), ok(false));
}

// One frame element moves from a hosted origin to a foreign one and on to another hosted one.
// Rights must neither stay with the frame after it leaves nor be lost for good.
TEST(Online, AFrameThatNavigatesIsJudgedByItsNewDocument) {
  Client c;
  ASSERT_TRUE(go(c.view, "https://zentrope.app/frames")) << current_uri(c.view);
  // __results is not emptied between the moves, so n is the running total. Waiting for each reply
  // before the next move keeps a document from being replaced before it has answered, and keeps
  // the replies in order.
  auto results = [&](std::size_t n) {
    return spin_until([&] {
      auto got = eval_json(c.view, "window.__results.length");
      return got && *got == n;
    });
  };
  ASSERT_TRUE(eval_json(c.view,
                        "(window.__results = [],"
                        " addFrame('https://zentrope.app/frame-probe?cmd=plugin:app|name'), 0)"));
  ASSERT_TRUE(results(1));
  ASSERT_TRUE(eval_json(c.view,
                        "(document.querySelector('iframe').src ="
                        " 'https://evil.example/frame-probe?cmd=plugin:app|name', 0)"));
  ASSERT_TRUE(results(2));
  ASSERT_TRUE(eval_json(c.view,
                        "(document.querySelector('iframe').src ="
                        " 'https://www.zentrope.app/frame-probe?cmd=plugin:app|name', 0)"));
  ASSERT_TRUE(results(3));
  auto all = eval_json(c.view, "window.__results.map(r => r.value)").value();
  EXPECT_EQ(all, (nlohmann::json{"Zentrope", denied(kAppName), "Zentrope"}));
}
