// Ctrl+Shift+R with real key events (xdotool, through the X server's test extension) on the test
// world's X server, seen in the page as "record-toggle"; a grab that another X client holds; no
// X display at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "shell/services/global_shortcut/global_shortcut_service.hpp"
#include "src/tray/record_shortcut.hpp"
#include "tests/support/key_grab_holder.hpp"
#include "tests/support/status_notifier.hpp"
#include "tests/support/test_app.hpp"
#include "tests/support/x_window.hpp"

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

using zentrope_desktop_lib::record_shortcut;

// Only matches at the start of a line count. A last line without a newline is included: end
// becomes the text size, and at then moves past it and ends the loop. Empty text gives 0.
std::size_t count_lines_starting(const std::string& text, const std::string& prefix) {
  std::size_t n = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (text.compare(at, prefix.size(), prefix) == 0) ++n;
    at = end + 1;
  }
  return n;
}

void press_chord() {
  ASSERT_TRUE(tool_output({"xdotool", "key", "ctrl+shift+r"}));
}

// Collects the page's "record-toggle" events.
struct PageToggles {
  WebKitWebView* view;

  // Returns only after listen has resolved, so a chord pressed after construction cannot come
  // before the listener.
  explicit PageToggles(WebKitWebView* v) : view(v) {
    EXPECT_TRUE(eval_json(view,
                          "(window.__toggles = [], __SHELL__.event.listen('record-toggle',"
                          " e => { window.__toggles.push(e.payload); }).then(() => 0))"));
  }
  nlohmann::json all() const { return eval_json(view, "window.__toggles").value_or(nullptr); }
  std::size_t count() const {
    auto n = eval_json(view, "window.__toggles.length");
    // A failed evaluation counts as 0, so a polling caller simply tries again.
    return n && n->is_number() ? n->get<std::size_t>() : 0;
  }
  // Satisfied by n or more events; a surplus has to be checked separately with count().
  bool wait_for(std::size_t n) const {
    return spin_until([&] { return count() >= n; });
  }
};

bool lock_state_is(bool num_lock, bool caps_lock) {
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
  // GDK returns gboolean, so the states are compared with FALSE first to get real bools.
  return (gdk_keymap_get_num_lock_state(keymap) != FALSE) == num_lock &&
         (gdk_keymap_get_caps_lock_state(keymap) != FALSE) == caps_lock;
}

}  // namespace

TEST(Shortcut, EachPressRaisesRecordToggleOnceWhateverTheLockKeys) {
  shell::App app = launch_client();
  WebKitWebView* view = webview_of(*app.get_window("main"));
  ASSERT_TRUE(wait_for_page(view, "https://zentrope.app/start"));
  PageToggles toggles(view);

  // Neighbouring states differ in one lock only, so a single key stroke leads from each to the
  // next: Num Lock on, then Caps Lock on, then Num Lock off. The run expects both locks to be off
  // at the start.
  const std::pair<bool, bool> locks[] = {
      {false, false}, {true, false}, {true, true}, {false, true}};
  const char* lock_keys[] = {"Num_Lock", "Caps_Lock", "Num_Lock"};  // from one state to the next
  std::size_t presses = 0;
  for (std::size_t i = 0; i < std::size(locks); ++i) {
    auto [num, caps] = locks[i];
    SCOPED_TRACE(std::string("Num Lock ") + (num ? "on" : "off") + ", Caps Lock " +
                 (caps ? "on" : "off"));
    if (i > 0) tool_output({"xdotool", "key", lock_keys[i - 1]});
    // The lock change comes back from the X server through the event loop, so the chord waits
    // until GDK reports the new state.
    ASSERT_TRUE(spin_until([&] { return lock_state_is(num, caps); }));
    press_chord();
    ++presses;
    EXPECT_TRUE(toggles.wait_for(presses));
  }
  // A last press: any event raised by the releases before it would arrive before its own.
  press_chord();
  ++presses;
  ASSERT_TRUE(toggles.wait_for(presses));
  // wait_for accepts extra events, so the exact count is checked here: four presses in the loop
  // and this one make 5.
  EXPECT_EQ(toggles.count(), presses);
  // Each event carries a null payload, so five presses must give an array of five nulls.
  EXPECT_EQ(toggles.all(), nlohmann::json(std::vector<std::nullptr_t>(presses, nullptr)));
}

TEST(Shortcut, HeldChordGivesThePressesTheServerRepeatsAndOneRelease) {
  struct Seen {
    std::mutex mutex;
    std::vector<std::pair<shell::KeyChord, shell::ShortcutEvent>> events;
  };
  // Shared with the handler, which holds its own reference, so the record stays alive as long as
  // the service can call it.
  auto seen = std::make_shared<Seen>();
  auto count = [&](shell::ShortcutState state) {
    std::lock_guard lock(seen->mutex);
    std::size_t n = 0;
    for (auto& [chord, event] : seen->events) n += event.state == state ? 1 : 0;
    return n;
  };
  shell::AppBuilder builder;
  builder.plugin(std::make_shared<shell::GlobalShortcutService>(
      [seen](const shell::App&, const shell::KeyChord& chord, const shell::ShortcutEvent& event) {
        std::lock_guard lock(seen->mutex);
        seen->events.emplace_back(chord, event);
      }));
  auto app = builder.build(client_definition());
  ASSERT_TRUE(app);
  auto& service = app.value().state<shell::GlobalShortcutService>();
  ASSERT_TRUE(service.register_shortcut(record_shortcut()));
  EXPECT_TRUE(service.is_registered(record_shortcut()));
  // Registering a chord that is already registered fails rather than counting as a second success.
  EXPECT_FALSE(service.register_shortcut(record_shortcut()));

  // Held until the X server has repeated the key a few times.
  tool_output({"xdotool", "keydown", "ctrl+shift+r"});
  EXPECT_TRUE(spin_until([&] { return count(shell::ShortcutState::Pressed) >= 4; }));
  // R goes up first while the modifiers are still down. That ends the chord, and lifting the
  // modifiers afterwards must not add a second release.
  tool_output({"xdotool", "keyup", "r"});
  tool_output({"xdotool", "keyup", "shift+ctrl"});
  ASSERT_TRUE(spin_until([&] { return count(shell::ShortcutState::Released) == 1; }));
  press_chord();
  ASSERT_TRUE(spin_until([&] { return count(shell::ShortcutState::Released) == 2; }));

  // Held to the end of the test. count() locks the same non-recursive mutex, so it must not be
  // called from here on.
  std::lock_guard lock(seen->mutex);
  std::string states;
  for (auto& [chord, event] : seen->events) {
    EXPECT_EQ(chord, record_shortcut());
    EXPECT_EQ(event.id, 0x02080024u);
    states += event.state == shell::ShortcutState::Pressed ? 'P' : 'R';
  }
  // Presses while held, one release, then the single press and its release.
  std::size_t held = states.size() - 3;
  EXPECT_GE(held, 4u);
  EXPECT_EQ(states, std::string(held, 'P') + "RPR");
}

TEST(Shortcut, ChordHeldByAnotherClientIsReportedOnceAndTheRestWorks) {
  // The other client must own the grab before the app starts, so its answer is checked before the
  // launch.
  KeyGrabHolder holder;
  ASSERT_EQ(holder.answer(), "ok");
  StandInWatcher watcher;
  // The complaint is written to stderr during the launch, so the capture has to surround it.
  testing::internal::CaptureStderr();
  shell::App app = launch_client();
  std::string errors = testing::internal::GetCapturedStderr();

  EXPECT_EQ(count_lines_starting(errors, "record hotkey unavailable: "), 1u) << errors;
  EXPECT_NE(errors.find("record hotkey unavailable: Control+Shift+R is already taken by another "
                        "application\n"),
            std::string::npos)
      << errors;
  EXPECT_FALSE(app.state<shell::GlobalShortcutService>().is_registered(record_shortcut()));

  // The tray and deep links work all the same.
  EXPECT_TRUE(watcher.wait_for_item("/main_tray"));
  WebKitWebView* view = webview_of(*app.get_window("main"));
  ASSERT_TRUE(wait_for_page(view, "https://zentrope.app/start"));
  // Emitted from the native side, whereas the shortcut failed during the same launch; the page
  // must still follow the link.
  ASSERT_TRUE(app.emit("deep-link://new-url", nlohmann::json::array({"zentrope://p/studio"})));
  EXPECT_TRUE(wait_for_page(view, "https://zentrope.app/studio"));
}

namespace {

// Hides the X display from everything that looks for it during set-up, as on a Wayland session
// without Xwayland; the toolkit and the web view already have theirs.
class NoDisplayDuringSetup : public shell::Plugin {
 public:
  std::string_view name() const override { return "test-no-display"; }
  void window_created(const shell::App&, const shell::Window&) override {
    // Copied into a string before unsetenv, since the pointer from getenv need not stay valid once
    // the environment changes.
    display_ = std::getenv("DISPLAY");
    unsetenv("DISPLAY");
  }
  // Puts the variable back once set-up is over, so the tools and tests that run later in this
  // process find the display again.
  void ready(const shell::App&) override { setenv("DISPLAY", display_.c_str(), 1); }

 private:
  std::string display_;
};

}  // namespace

TEST(Shortcut, WithoutAnX11DisplayRegistrationFailsAndTheClientRuns) {
  StandInWatcher watcher;
  // Building and launching are separate here so that the extra plugin can be added first and the
  // capture covers the launch alone.
  shell::App app = build_client(client_definition(), [](shell::AppBuilder& builder) {
    builder.plugin(std::make_shared<NoDisplayDuringSetup>());
  });
  testing::internal::CaptureStderr();
  // The failed registration is only reported; the launch itself must still succeed.
  ASSERT_TRUE(shell::launch(app));
  std::string errors = testing::internal::GetCapturedStderr();

  EXPECT_EQ(count_lines_starting(errors, "record hotkey unavailable: "), 1u) << errors;
  EXPECT_NE(errors.find("record hotkey unavailable: there is no X11 display to grab keys on"),
            std::string::npos)
      << errors;
  EXPECT_TRUE(watcher.wait_for_item("/main_tray"));
  WebKitWebView* view = webview_of(*app.get_window("main"));
  EXPECT_TRUE(wait_for_page(view, "https://zentrope.app/start"));
}
