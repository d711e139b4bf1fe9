/*
 * Exercises the path from a menu id to its effect: the zoom arithmetic, the script texts run in
 * the page, the locks around shared state, the keyed hash, and the handler that joins them. The
 * handler tests build an App, hand it a MenuActions table and usually a ZoomState, then pass ids
 * to handle_menu_event and look at what changed. Both pieces of state must be managed before an
 * event needs them, otherwise the process ends. The fixture has no window, so what remains visible
 * is the stored factor, the always-on-top flag and the emitted events.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/platform/app_core.hpp"
#include "src/menu/keyed_string_hash.hpp"
#include "src/menu/menu_actions.hpp"
#include "src/menu/menu_event_handler.hpp"
#include "src/menu/page_scripts.hpp"
#include "src/menu/zoom_state.hpp"

namespace zentrope_desktop_lib::menu {
namespace {

double steps(double from, ZoomDirection direction, int count) {
  for (int i = 0; i < count; ++i) from = zoom_step(from, direction);
  return from;
}

// Compared with EXPECT_EQ: the factor is not rounded, so these are exact.
TEST(ZoomStep, AccumulatesTheErrorOfATenthAndClampsOnlyTheResult) {
  // Nineteen additions of 0.1 drift to just above 2.9. The twentieth would land just above 3.0,
  // and the clamp then gives exactly 3.0.
  EXPECT_EQ(steps(1.0, ZoomDirection::In, 19), 2.9000000000000017);
  EXPECT_EQ(steps(1.0, ZoomDirection::In, 20), 3.0);
  EXPECT_EQ(zoom_step(3.0, ZoomDirection::In), 3.0);
  EXPECT_EQ(steps(1.0, ZoomDirection::Out, 5), 0.5000000000000001);
  // The fifth step down stops a hair above 0.5, so it is not yet clamped; the sixth would reach
  // about 0.4 and is raised to 0.5.
  EXPECT_EQ(steps(1.0, ZoomDirection::Out, 6), 0.5);
  EXPECT_EQ(zoom_step(0.5, ZoomDirection::Out), 0.5);
  EXPECT_EQ(steps(steps(1.0, ZoomDirection::In, 5), ZoomDirection::Out, 5), 1.0);
  // A factor outside the bounds is not pulled back into them; only the step is clamped.
  EXPECT_EQ(zoom_step(5.0, ZoomDirection::Out), 4.9);
  EXPECT_EQ(zoom_step(0.1, ZoomDirection::In), 0.2);
}

TEST(ZoomStep, ResetGivesOneFromAnyFactor) {
  for (double from : {0.5, 0.5000000000000001, 1.0, 2.9000000000000017, 3.0, 7.0}) {
    EXPECT_EQ(zoom_step(from, ZoomDirection::Reset), 1.0) << from;
  }
}

TEST(PageScripts, AreExactTexts) {
  EXPECT_EQ(navigation_script("/studio"), "window.location.assign('/studio')");
  EXPECT_EQ(reload_script, "window.location.reload()");
  EXPECT_EQ(sign_out_script,
            "fetch('/api/auth/logout',{method:'POST',credentials:'include'}).catch(function(){})."
            "finally(function(){try{localStorage.removeItem('user_profile_cache')}catch(e){}"
            "window.location.assign('/login')})");
  // The text up to the opening quote of the argument, so the language code is the one varying
  // part. The script drops a leading locale segment and then prefixes the new one unless it is
  // 'en': /fr/studio becomes /zh-tw/studio or, for 'en', /studio, while / becomes /zh-tw.
  const std::string head =
      "(function(l){var locales=window.__ZENT_LOCALES__||['en','es','fr','de','ja','zh-tw'];var "
      "segs=window.location.pathname.split('/').filter(Boolean);if(segs.length&&locales.indexOf("
      "segs[0])!==-1)segs.shift();var base='/'+segs.join('/');var target=(l==='en')?base:('/"
      "'+l+(base==='/'?'':base));window.location.assign(target||'/');})('";
  EXPECT_EQ(language_switch_script("zh-tw"), head + "zh-tw')");
}

TEST(PoisonableLock, EndsTheProcessOnTheLockAfterAHolderLeftByAnException) {
  ZoomState zoom;
  MenuActions actions{ActionMap{}};
  try {
    // Both guards are destroyed by stack unwinding instead of a normal scope exit, which is what
    // poisons their locks.
    auto factor = zoom.lock();
    auto table = actions.lock();
    throw std::runtime_error("left half-way");
  } catch (const std::runtime_error&) {
  }
  // Each death check runs its statement in a child process, so the test survives the first one and
  // can check the second lock too.
  EXPECT_DEATH((void)zoom.lock(), "zoom state poisoned");
  EXPECT_DEATH((void)actions.lock(), "menu actions poisoned");
}

TEST(KeyedStringHash, IsSipHash24WithFreshKeysForEachHasher) {
  // The reference vector of SipHash-2-4: key 00..0f, message 00..0e.
  std::string message;
  // Bytes are appended one at a time because the message starts with a zero byte, which would end
  // a C string at length 0.
  for (char c = 0; c < 15; ++c) message.push_back(c);
  // The key halves are read little-endian, so key byte 00 is the lowest byte of the first word.
  EXPECT_EQ(siphash24({0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL}, message),
            0xa129ca6149be45e5ULL);

  KeyedStringHash first, second;
  EXPECT_FALSE(first.key().k0 == second.key().k0 && first.key().k1 == second.key().k1);
}

// An application with no windows: "main" is absent.
class MenuEventWithoutWindow : public testing::Test {
 protected:
  // The listener captures this fixture and appends to payloads, so no event may be emitted once
  // that vector is destroyed.
  MenuEventWithoutWindow() {
    ActionMap table;
    table.emplace("m6", RecordToggle{});
    table.emplace("m12", Zoom{ZoomDirection::In});
    table.emplace("m13", Zoom{ZoomDirection::Out});
    table.emplace("m14", ToggleAlwaysOnTop{});
    table.emplace("m9", ToggleFullscreen{});
    table.emplace("m10", Reload{});
    table.emplace("m15", Navigate{"/"});
    table.emplace("m39", SetLanguage{"en"});
    table.emplace("m53", SignOut{});
    app.manage(MenuActions(std::move(table)));
    app.manage(ZoomState(1.0));
    app.listen("record-toggle", [this](const shell::Event& e) { payloads.push_back(e.payload); });
  }
  // The guard is a temporary that lives until the value has been copied, so the lock is free again
  // before the next event is handled.
  double zoom() { return *app.state<ZoomState>().lock(); }

  shell::App app{std::make_shared<shell::AppCore>()};
  std::vector<std::string> payloads;
};

TEST_F(MenuEventWithoutWindow, ZoomStillStoresTheFactorAndTheNextStepBuildsOnIt) {
  handle_menu_event(app, {"m12"});
  EXPECT_EQ(zoom(), 1.1);
  handle_menu_event(app, {"m12"});
  EXPECT_EQ(zoom(), 1.2000000000000002);
  handle_menu_event(app, {"m13"});
  EXPECT_EQ(zoom(), 1.1);
}

TEST_F(MenuEventWithoutWindow, AlwaysOnTopStillFlipsTheFlag) {
  // The flag lives outside the App and outlasts a single test. Hence it is compared with its
  // earlier value, and the second event puts it back for later tests.
  bool before = always_on_top_state;
  handle_menu_event(app, {"m14"});
  EXPECT_EQ(always_on_top_state, !before);
  handle_menu_event(app, {"m14"});
  EXPECT_EQ(always_on_top_state, before);
}

TEST_F(MenuEventWithoutWindow, RecordToggleEmitsTheEventWithANullPayload) {
  handle_menu_event(app, {"m6"});
  EXPECT_EQ(payloads, std::vector<std::string>{"null"});
}

TEST_F(MenuEventWithoutWindow, IdsWithoutAnActionAndWindowActionsChangeNothing) {
  bool before = always_on_top_state;
  // "M6", "m6 " and "m62" are near misses that show ids match exactly, without case folding,
  // trimming or prefixes. The last five are in the table but act on the absent window.
  for (const char* id :
       {"tray-open", "tray-quit", "M6", "m6 ", "", "m62", "m9", "m10", "m15", "m39", "m53"}) {
    handle_menu_event(app, {id});
  }
  EXPECT_EQ(zoom(), 1.0);
  EXPECT_EQ(always_on_top_state, before);
  EXPECT_TRUE(payloads.empty());
}

TEST(MenuEventDeathTest, EndsTheProcessWhenItsStateIsMissing) {
  shell::App bare(std::make_shared<shell::AppCore>());
  EXPECT_DEATH(
      handle_menu_event(bare, {"m0"}),
      "state\\(\\) called before manage\\(\\) for zentrope_desktop_lib::menu::MenuActions");

  // This App does have the action table, so the lookup of m11 succeeds and the process ends one
  // stage later, when the zoom action asks for its state.
  shell::App no_zoom(std::make_shared<shell::AppCore>());
  ActionMap table;
  table.emplace("m11", Zoom{ZoomDirection::Reset});
  no_zoom.manage(MenuActions(std::move(table)));
  EXPECT_DEATH(handle_menu_event(no_zoom, {"m11"}),
               "state\\(\\) called before manage\\(\\) for zentrope_desktop_lib::menu::ZoomState");
}

}  // namespace
}  // namespace zentrope_desktop_lib::menu
