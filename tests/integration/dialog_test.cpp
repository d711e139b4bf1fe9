// Message dialogs and file choosers asked for by hosted pages: windows of the client on the test
// X server, modal to the main window, answered with real key events while the page goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "shell/platform/app_core.hpp"
#include "shell/platform/bridge.hpp"
#include "tests/support/page_tools.hpp"
#include "tests/support/test_app.hpp"
#include "tests/support/x_tools.hpp"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// Members initialise in declaration order, so app has to stay first: view and main are both taken
// from its main window.
struct Client {
  shell::App app = launch_client();
  WebKitWebView* view = webview_of(*app.get_window("main"));
  GtkWindow* main = gtk_window_of(*app.get_window("main"));
};

// The client's dialog window once it is on screen.
GtkWindow* wait_for_dialog(GtkWindow* main) {
  // Stays null if the wait runs out, which is why callers assert on the result before using it.
  GtkWindow* found = nullptr;
  spin_until([&] {
    // GTK hands over the list but not the windows in it, so only the list is freed. The loop has
    // no early exit for the same reason, and the last match wins.
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l != nullptr; l = l->next) {
      auto* w = GTK_WINDOW(l->data);
      // Popup windows such as menus and tooltips are passed over, and so are windows that exist
      // but are not mapped, such as a dialog that has already been hidden.
      if (w != main && gtk_window_get_window_type(w) == GTK_WINDOW_TOPLEVEL &&
          gtk_widget_get_mapped(GTK_WIDGET(w))) {
        found = w;
      }
    }
    g_list_free(all);
    return found != nullptr;
  });
  return found;
}

// The window that the X server's WM_TRANSIENT_FOR of `xid` names, as xprop reads it.
unsigned long transient_for(unsigned long xid) {
  auto run = run_tool({"xprop", "-id", std::to_string(xid), "WM_TRANSIENT_FOR"});
  // xprop prints the window id after a '#', as in "window id # 0x1c00007". Without the property
  // there is no '#', and the result is 0, which is no window. Base 16 lets stoul accept the 0x
  // prefix and skip the space before it.
  auto hash = run.out.find('#');
  if (run.status != 0 || hash == std::string::npos) return 0;
  return std::stoul(run.out.substr(hash + 1), nullptr, 16);
}

// Gives the dialog the focus and sends it real key strokes.
void answer(GtkWindow* dialog, const std::vector<std::vector<std::string>>& strokes) {
  // xdotool sends keys to whichever window has the focus when no window is given, so the strokes
  // must wait until GTK itself sees the dialog as active.
  ASSERT_EQ(run_tool({"xdotool", "windowactivate", std::to_string(xid_of(dialog))}).status, 0);
  ASSERT_TRUE(spin_until([&] { return gtk_window_is_active(dialog) != FALSE; }));
  for (const auto& stroke : strokes) {
    // Each stroke is the argument list of one xdotool run: {"key", "Return"} becomes "xdotool key
    // Return".
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), stroke.begin(), stroke.end());
    ASSERT_EQ(run_tool(argv).status, 0);
    // Lets the dialog act on one stroke before the next, for example to show the path entry after
    // ctrl+l before the path is typed.
    spin_for(std::chrono::milliseconds(100));
  }
}

// Starts a call from the page without waiting for it; its answer lands in window.__answers.
void start(WebKitWebView* view, const std::string& call) {
  // The comma expression ends in 0, so the evaluation returns at once instead of waiting for the
  // promise, which cannot settle before the dialog is answered. An existing array is kept, so
  // answers from several calls on one page add up in the order in which they settle.
  ASSERT_TRUE(eval_json(view, "(window.__answers = window.__answers || [], " + call +
                                  ".then(v => __answers.push({ok: true, value: v}),"
                                  " e => __answers.push({ok: false, value: e})), 0)"));
}

// The index counts settled calls since the page was loaded, starting at 0. If no answer arrives in
// time and the read gives no result, null comes back, which differs from the ok/value objects that
// callers expect.
nlohmann::json next_answer(WebKitWebView* view, std::size_t index) {
  spin_until([&] {
    auto n = eval_json(view, "window.__answers.length");
    return n && n->get<std::size_t>() > index;
  });
  return eval_json(view, "window.__answers[" + std::to_string(index) + "]").value_or(nullptr);
}

}  // namespace

TEST(Online, AMessageDialogIsModalToTheMainWindowWhileThePageGoesOn) {
  Client c;
  ASSERT_TRUE(go(c.view, "https://zentrope.app/studio"));
  start(c.view,
        "__SHELL__.dialog.message('Export finished', {title: 'Export', kind: 'warning', okLabel: "
        "'Fine'})");
  GtkWindow* dialog = wait_for_dialog(c.main);
  ASSERT_NE(dialog, nullptr);
  EXPECT_STREQ(gtk_window_get_title(dialog), "Export");
  EXPECT_EQ(transient_for(xid_of(dialog)), xid_of(c.main));
  EXPECT_TRUE(gtk_window_get_modal(dialog));

  // The loop serves the page while the dialog waits for the user.
  EXPECT_EQ(call_from_page(c.view, "plugin:app|name"), resolved("Zentrope"));
  // The call above was answered while the dialog's own promise is still pending.
  EXPECT_EQ(eval_json(c.view, "window.__answers.length"), 0);

  answer(dialog, {{"key", "Return"}});
  EXPECT_EQ(next_answer(c.view, 0), resolved(true));

  // Dismissed without its button (Escape), the dialog answers false.
  start(c.view, "__SHELL__.dialog.message('Again')");
  dialog = wait_for_dialog(c.main);
  ASSERT_NE(dialog, nullptr);
  // With no title given, the dialog shows the application's name.
  EXPECT_STREQ(gtk_window_get_title(dialog), "Zentrope");
  answer(dialog, {{"key", "Escape"}});
  // The second call on the same page, hence index 1.
  EXPECT_EQ(next_answer(c.view, 1), resolved(false));
}

TEST(Online, AlertDoesNotBlockAndConfirmIsRefused) {
  Client c;
  ASSERT_TRUE(go(c.view, "https://zentrope.app/studio"));
  // The string can only come back once alert has returned, so getting it while the dialog is still
  // open shows that alert does not wait for the user.
  EXPECT_EQ(eval_json(c.view, "(alert('Saved'), 'returned')"), "returned");
  GtkWindow* dialog = wait_for_dialog(c.main);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(transient_for(xid_of(dialog)), xid_of(c.main));
  // Here confirm gives a promise. The rejection handler passes the error on as an ordinary value,
  // so the refusal text can be compared directly.
  EXPECT_EQ(eval_json(c.view,
                      "(() => { const p = confirm('Sure?'); return p instanceof Promise ?"
                      " p.then(() => 'resolved', e => e) : 'not a promise'; })()"),
            "Command plugin:dialog|confirm not allowed by ACL");
  answer(dialog, {{"key", "Return"}});
  EXPECT_TRUE(spin_until([&] { return !gtk_widget_get_mapped(GTK_WIDGET(dialog)); }));

  // Argument errors come back at once, in the bridge's words, and open nothing.
  struct Case {
    // Spliced in after "invoke('", so each entry closes the quote of the command name itself and
    // leaves the final parenthesis to the loop: the second case becomes
    // invoke('plugin:dialog|message', {}).
    const char* call;
    const char* error;
  } cases[] = {
      {"plugin:dialog|message', {message: 'x', kind: 'bogus'}",
       "invalid args `kind` for command `message`: unknown variant `bogus`, expected one of "
       "`info`, `warning`, `error`"},
      {"plugin:dialog|message', {}", "command message missing required key message"},
      {"plugin:dialog|open', {options: 'x'}",
       "invalid args `options` for command `open`: invalid type: string \"x\", expected a map"},
      {"plugin:dialog|open', {options: {multiple: 'yes'}}",
       "invalid args `multiple` for command `open`: invalid type: string \"yes\", expected a "
       "boolean"},
      {"plugin:dialog|save', {options: {filters: [{name: 'Video', extensions: ['../x']}]}}",
       "invalid args `filters` for command `save`: \"../x\" is not a file extension"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.call);
    // Both outcomes are folded into the ok/value shape, so an unexpected success shows up as a
    // mismatch with its value.
    auto got = eval_json(c.view, std::string("__SHELL__.invoke('") + k.call +
                                     ").then(v => ({ok: true, value: v}), e => ({ok: false, "
                                     "value: e}))");
    EXPECT_EQ(got, rejected(k.error));
  }
}

TEST(Online, FileChoosersAreModalAndHandTheChoiceToThePage) {
  Client c;
  ASSERT_TRUE(go(c.view, "https://zentrope.app/studio"));
  fs::path dir = test_world() / "media";
  // Creates media as well as takes, so the files below have a directory to go into.
  fs::create_directories(dir / "takes");
  std::ofstream(dir / "song.mid") << "MThd";
  std::ofstream(dir / "take.mp4") << "....";

  struct Case {
    std::string call;
    std::vector<std::vector<std::string>> strokes;
    // A single choice arrives as a path string, a multiple one as an array even for one file, and
    // a cancelled chooser as null.
    nlohmann::json expected;
  } cases[] = {
      {"__SHELL__.dialog.open({title: 'Import MIDI', defaultPath: '" + dir.string() +
           "', filters: [{name: 'MIDI', extensions: ['mid', 'midi']}]})",
       {{"key", "ctrl+l"}, {"type", (dir / "song.mid").string()}, {"key", "Return"}},
       (dir / "song.mid").string()},
      {"__SHELL__.dialog.open({multiple: true, defaultPath: '" + (dir / "take.mp4").string() +
           "'})",
       {{"key", "Return"}},
       nlohmann::json::array({(dir / "take.mp4").string()})},
      {"__SHELL__.dialog.save({title: 'Export', defaultPath: '" + (dir / "mix.wav").string() +
           "'})",
       {{"key", "Return"}},
       (dir / "mix.wav").string()},
      {"__SHELL__.dialog.open({directory: true, defaultPath: '" + (dir / "takes").string() + "'})",
       {{"key", "Return"}},
       (dir / "takes").string()},
      {"__SHELL__.dialog.open({})", {{"key", "Escape"}}, nullptr},
  };
  // Runs on across the cases because they share one page and therefore one array of answers.
  std::size_t index = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.call);
    start(c.view, k.call);
    GtkWindow* dialog = wait_for_dialog(c.main);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(transient_for(xid_of(dialog)), xid_of(c.main));
    EXPECT_EQ(call_from_page(c.view, "plugin:app|name"), resolved("Zentrope"));
    answer(dialog, k.strokes);
    EXPECT_EQ(next_answer(c.view, index++), resolved(k.expected));
    // The dialog must be off the screen before the next round, or wait_for_dialog could pick up
    // this one again.
    EXPECT_TRUE(spin_until([&] { return !gtk_widget_get_mapped(GTK_WIDGET(dialog)); }));
  }
}

TEST(Online, AWindowThatClosesAnswersItsOpenDialogs) {
  Client c;
  std::map<std::string, nlohmann::json> answers;
  // Routes the command directly instead of through the page, because the page goes away with the
  // window and could not report the answers.
  auto ask = [&](const std::string& name, nlohmann::json args) {
    shell::CommandCall call;
    call.name = name;
    call.payload = std::move(args);
    call.window_label = call.webview_label = "main";
    call.origin = shell::CallOrigin::local();
    // The answers are stored by command name in a map that outlives the calls; name is copied
    // because the responder runs after ask has returned.
    call.responder = shell::Responder([&answers, name](bool ok, nlohmann::json value) {
      answers[name] = {{"ok", ok}, {"value", value}};
    });
    shell::route_command(c.app, call);
  };
  ask("plugin:dialog|open", {{"options", nlohmann::json::object()}});
  ASSERT_NE(wait_for_dialog(c.main), nullptr);
  ask("plugin:dialog|message", {{"message", "Still here?"}});
  spin_for(std::chrono::milliseconds(200));
  // Both requests are pending at this point, so whatever arrives later was caused by closing the
  // window.
  EXPECT_TRUE(answers.empty());

  gtk_widget_destroy(GTK_WIDGET(c.main));
  EXPECT_TRUE(spin_until([&] { return answers.size() == 2; }));
  // The same answers as when the user dismisses them: null from a chooser, false from a message.
  EXPECT_EQ(answers["plugin:dialog|open"], resolved(nullptr));
  EXPECT_EQ(answers["plugin:dialog|message"], resolved(false));
}
