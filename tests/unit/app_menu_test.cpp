/*
 * These tests build the application menu and compare it with two hand-written tables, one for the
 * action items and one for the layout. The model tests fill an ActionRegistry beside the menu and
 * check that both agree by id. The app tests go through build_app_menu and then dispatch menu
 * events, using a "record-toggle" listener as the visible effect. A factory that fails at a chosen
 * call shows that a broken build leaves neither state nor listener behind.
 */
#include "src/menu/app_menu.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "shell/platform/app_core.hpp"
#include "src/menu/action_registry.hpp"
#include "src/menu/app_menu_builder.hpp"
#include "src/menu/menu_actions.hpp"

namespace zentrope_desktop_lib::menu {
namespace {

// The views refer to string literals, which live as long as the program. A row that gives no
// accelerator expects the item to have none, which is checked as strictly as a present one.
struct ActionRow {
  std::string_view id;
  std::string_view text;
  MenuAction action;
  std::optional<shell::Accelerator> accelerator = std::nullopt;
};

// Navigate is given its own string, so the route does not depend on the view's lifetime.
Navigate go(std::string_view route) {
  return Navigate{std::string(route)};
}

shell::Accelerator ctrl(char32_t key) {
  return {shell::kModifierControl, key};
}

// The table is built on the first call and shared by reference afterwards. It holds 62 rows, "m0"
// to "m61". The id alone identifies an item: "Settings" appears as both "m3" and "m20" with the
// same route, but only "m3" has a shortcut, and several other items share routes. The count is
// repeated as 62 in the failure points and in the registration test, so a new row means changing
// those as well.
const std::vector<ActionRow>& expected_rows() {
  static const std::vector<ActionRow> rows{
      {"m0", "About Zentrope", go("/about")},
      {"m1", "What's New", go("/updates")},
      {"m2", "Check for Updates\u2026", go("/download")},
      {"m3", "Settings", go("/settings"), ctrl(U',')},
      {"m4", "New Project", go("/studio"), ctrl(U'N')},
      {"m5", "Open Saves\u2026", go("/dashboard"), ctrl(U'O')},
      {"m6", "Start / Stop Recording", RecordToggle{}},
      {"m7", "Record / Export Video", go("/studio")},
      {"m8", "Import Audio or MIDI\u2026", go("/studio")},
      {"m9", "Toggle Full Screen", ToggleFullscreen{},
       shell::Accelerator{shell::kModifierNone, shell::NamedKey::F11}},
      {"m10", "Reload", Reload{}, ctrl(U'R')},
      {"m11", "Actual Size", Zoom{ZoomDirection::Reset}, ctrl(U'0')},
      {"m12", "Zoom In", Zoom{ZoomDirection::In}, ctrl(U'+')},
      {"m13", "Zoom Out", Zoom{ZoomDirection::Out}, ctrl(U'-')},
      {"m14", "Always on Top", ToggleAlwaysOnTop{}},
      {"m15", "Home", go("/")},
      {"m16", "Studio", go("/studio")},
      {"m17", "My Saves", go("/dashboard")},
      {"m18", "Pricing", go("/plans")},
      {"m19", "How It Works", go("/how-it-works")},
      {"m20", "Settings", go("/settings")},
      {"m21", "Screen Recorder", go("/tools/screen-recorder")},
      {"m22", "Audio Visualizer", go("/tools/audio-visualizer")},
      {"m23", "Lyric Video Maker", go("/tools/lyric-video")},
      {"m24", "Beat Maker", go("/tools/beat-maker")},
      {"m25", "Piano Roll", go("/modes/piano-roll")},
      {"m26", "Falling Notes", go("/modes/falling-notes")},
      {"m27", "Waveform", go("/modes/waveform")},
      {"m28", "Spectrum", go("/modes/spectrum")},
      {"m29", "Oscilloscope", go("/modes/oscilloscope")},
      {"m30", "Particles", go("/modes/particles")},
      {"m31", "Kaleidoscope", go("/modes/kaleidoscope")},
      {"m32", "Karaoke", go("/modes/karaoke")},
      {"m33", "Synthwave", go("/modes/synthwave")},
      {"m34", "Retro VHS", go("/modes/retro-vhs")},
      {"m35", "Drum Pads", go("/modes/drum-pads")},
      {"m36", "Blog", go("/blog")},
      {"m37", "Tutorials", go("/tutorials")},
      {"m38", "Updates", go("/updates")},
      {"m39", "English", SetLanguage{"en"}},
      {"m40", "Espa\u00f1ol", SetLanguage{"es"}},
      {"m41", "Fran\u00e7ais", SetLanguage{"fr"}},
      {"m42", "Deutsch", SetLanguage{"de"}},
      {"m43", "\u65e5\u672c\u8a9e", SetLanguage{"ja"}},
      {"m44", "\u7e41\u9ad4\u4e2d\u6587", SetLanguage{"zh-tw"}},
      {"m45", "YouTube", OpenExternal{"https://www.youtube.com/@zentrope"}},
      {"m46", "Instagram", OpenExternal{"https://www.instagram.com/zentrope"}},
      {"m47", "TikTok", OpenExternal{"https://www.tiktok.com/@zentrope"}},
      {"m48", "Twitter / X", OpenExternal{"https://x.com/zentrope"}},
      {"m49", "Threads", OpenExternal{"https://www.threads.net/@zentrope"}},
      {"m50", "Profile & Dashboard", go("/dashboard")},
      {"m51", "Upgrade / Billing", go("/plans")},
      {"m52", "Affiliate Program", go("/affiliate")},
      {"m53", "Sign Out", SignOut{}},
      {"m54", "Help Center", go("/help")},
      {"m55", "Keyboard Shortcuts", go("/help")},
      {"m56", "FAQ", go("/faq")},
      {"m57", "Contact / Report a Bug", go("/contact")},
      {"m58", "Privacy Policy", go("/privacy-policy")},
      {"m59", "Terms of Service", go("/terms-of-service")},
      {"m60", "Refund Policy", go("/refund-policy")},
      {"m61", "Site Map", go("/sitemap")},
  };
  return rows;
}

// Each submenu's entries: an action item by its id, a standard item by name, "-" a separator.
const std::vector<std::pair<std::string, std::vector<std::string>>>& expected_tree() {
  // A vector of pairs, not a map, makes the order of submenus and of their entries part of the
  // comparison.
  static const std::vector<std::pair<std::string, std::vector<std::string>>> tree{
      {"Zentrope", {"m0", "m1", "m2", "-", "m3", "-", "minimize", "quit"}},
      {"File", {"m4", "m5", "-", "m6", "m7", "m8"}},
      {"Edit", {"undo", "redo", "-", "cut", "copy", "paste", "select all"}},
      {"View", {"m9", "m10", "-", "m11", "m12", "m13", "-", "m14"}},
      {"Go", {"m15", "m16", "m17", "m18", "m19", "m20"}},
      {"Tools", {"m21", "m22", "m23", "m24"}},
      {"Modes", {"m25", "m26", "m27", "m28", "m29", "m30", "m31", "m32", "m33", "m34", "m35"}},
      {"Learn", {"m36", "m37", "m38"}},
      {"Language", {"m39", "m40", "m41", "m42", "m43", "m44"}},
      {"Community", {"m45", "m46", "m47", "m48", "m49"}},
      {"Account", {"m50", "m51", "m52", "-", "m53"}},
      {"Help", {"m54", "m55", "m56", "m57", "-", "m58", "m59", "m60", "m61"}},
  };
  return tree;
}

// Turns an entry into the notation of expected_tree: an action item gives its own id, a standard
// item a fixed word. Anything else gives "submenu", which the expected tree never contains, so a
// nested submenu makes the comparison fail.
std::string describe(const shell::MenuEntry& entry) {
  if (const auto* item = std::get_if<shell::MenuItem>(&entry.value)) return item->id;
  if (const auto* standard = std::get_if<shell::StandardMenuItem>(&entry.value)) {
    // The switch has no default. A kind without a case falls through to the final return and shows
    // up as "submenu".
    switch (standard->kind) {
      case shell::StandardItem::Undo:
        return "undo";
      case shell::StandardItem::Redo:
        return "redo";
      case shell::StandardItem::Cut:
        return "cut";
      case shell::StandardItem::Copy:
        return "copy";
      case shell::StandardItem::Paste:
        return "paste";
      case shell::StandardItem::SelectAll:
        return "select all";
      case shell::StandardItem::Minimize:
        return "minimize";
      case shell::StandardItem::Quit:
        return "quit";
      case shell::StandardItem::Separator:
        return "-";
    }
  }
  return "submenu";
}

// Flattens the built menu into the same shape as expected_tree, so that a single comparison covers
// titles, membership, order and separators.
TEST(AppMenuModel, HasTheTwelveSubmenusWithTheirEntriesInOrder) {
  ActionRegistry registry;
  auto menu = build_menu_model(shell::default_menu_factory(), registry);
  ASSERT_TRUE(menu.ok()) << menu.error().message;

  std::vector<std::pair<std::string, std::vector<std::string>>> tree;
  for (const shell::Submenu& submenu : menu.value().submenus) {
    EXPECT_TRUE(submenu.enabled);
    std::vector<std::string> entries;
    for (const shell::MenuEntry& entry : submenu.entries) entries.push_back(describe(entry));
    // The entries vector is created anew for each submenu, so moving it out here leaves nothing
    // for later passes to trip over.
    tree.emplace_back(submenu.title, std::move(entries));
  }
  EXPECT_EQ(tree, expected_tree());
}

TEST(AppMenuModel, ActionItemsCarryTheirTextAcceleratorAndAction) {
  ActionRegistry registry;
  auto menu = build_menu_model(shell::default_menu_factory(), registry);
  ASSERT_TRUE(menu.ok()) << menu.error().message;

  // The pointers refer to items inside the menu result, which therefore has to stay alive and
  // unchanged while the map is in use.
  std::map<std::string, const shell::MenuItem*> items;
  for (const shell::Submenu& submenu : menu.value().submenus) {
    for (const shell::MenuEntry& entry : submenu.entries) {
      if (const auto* item = std::get_if<shell::MenuItem>(&entry.value)) items[item->id] = item;
    }
  }
  // A repeated id would overwrite its earlier entry and make the map smaller than the table, so
  // this size check also catches duplicates. Together with the lookups below, it rules out extra
  // items as well.
  ASSERT_EQ(items.size(), expected_rows().size());
  ASSERT_EQ(registry.actions.size(), expected_rows().size());
  for (const ActionRow& row : expected_rows()) {
    SCOPED_TRACE(std::string(row.id));
    // This must come before the lookup below: operator[] on an absent id would insert a null
    // pointer, which would then be dereferenced.
    ASSERT_EQ(items.count(std::string(row.id)), 1U);
    const shell::MenuItem& item = *items[std::string(row.id)];
    EXPECT_EQ(item.text, row.text);
    EXPECT_TRUE(item.enabled);
    EXPECT_EQ(item.accelerator, row.accelerator);

    // The action is not read from the menu item but found in the registry under the same id, which
    // is the link between the two.
    auto recorded = registry.actions.find(row.id);
    ASSERT_NE(recorded, registry.actions.end());
    EXPECT_EQ(recorded->second, row.action);
  }
}

// Fails the n-th call (counting from 1) of one factory step.
class FailingFactory : public shell::MenuFactory {
 public:
  // One value for each overridden factory method, so a test can aim at a single stage of the
  // build.
  enum class Step { Item, Standard, Submenu, Assemble };
  FailingFactory(Step step, int nth) : step_(step), nth_(nth) {}

  // Like the other overrides, it asks fails() first and otherwise hands its arguments to the base
  // class, so the calls before the chosen one produce real menu parts.
  shell::Result<shell::MenuItem> create_item(std::string id, std::string text,
                                             std::optional<std::string_view> accelerator,
                                             bool enabled) override {
    if (fails(Step::Item)) return injected();
    return MenuFactory::create_item(std::move(id), std::move(text), accelerator, enabled);
  }
  shell::Result<shell::StandardMenuItem> create_standard_item(
      shell::StandardItem kind, std::optional<std::string> text) override {
    if (fails(Step::Standard)) return injected();
    return MenuFactory::create_standard_item(kind, std::move(text));
  }
  shell::Result<shell::Submenu> build_submenu(shell::SubmenuBuilder builder) override {
    if (fails(Step::Submenu)) return injected();
    return MenuFactory::build_submenu(std::move(builder));
  }
  shell::Result<shell::Menu> assemble(std::vector<shell::Submenu> submenus) override {
    if (fails(Step::Assemble)) return injected();
    return MenuFactory::assemble(std::move(submenus));
  }

 private:
  // The && stops early for other steps, so only calls of the chosen step are counted. With Item
  // and 30, the first 29 item calls return false, the 30th returns true, and later ones are false
  // again. Standard items or submenus created in between do not shift the count.
  bool fails(Step step) { return step == step_ && ++calls_ == nth_; }
  static shell::Error injected() { return shell::make_error("injected failure"); }
  Step step_;
  int nth_;
  // The count is never reset, so a factory serves one build; each test case creates its own.
  int calls_ = 0;
};

struct FailurePoint {
  const char* name;
  FailingFactory::Step step;
  int nth;
};

void PrintTo(const FailurePoint& point, std::ostream* os) {
  *os << point.name;
}

class AppMenuBuildFailure : public testing::TestWithParam<FailurePoint> {};

// Whatever step fails, the injected error must come back unchanged and the app must look as if no
// build had been tried. Failing late matters most, since by then most of the menu exists.
TEST_P(AppMenuBuildFailure, ReturnsTheErrorAndRegistersNothing) {
  shell::App app(std::make_shared<shell::AppCore>());
  int toggles = 0;
  // The listener is in place before the build, so a menu subscription that was left behind would
  // be noticed when "m6" is dispatched.
  app.listen("record-toggle", [&toggles](const shell::Event&) { ++toggles; });

  FailingFactory factory(GetParam().step, GetParam().nth);
  auto built = build_app_menu(app, factory);

  ASSERT_FALSE(built.ok());
  EXPECT_EQ(built.error().message, "injected failure");
  // A null result means the action table was not registered as app state.
  EXPECT_EQ(app.try_state<MenuActions>(), nullptr);
  app.dispatch_menu_event({"m6"});  // no listener was subscribed
  EXPECT_EQ(toggles, 0);
}

// The numbers follow the tables above: item call 62 creates "m61", and submenu call 12 is "Help".
// Assembling happens once, after all parts exist, so its failure is the latest possible. The
// lambda turns the names into test name suffixes, which is why they use only letters and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Steps, AppMenuBuildFailure,
    testing::Values(FailurePoint{"first_item", FailingFactory::Step::Item, 1},
                    FailurePoint{"thirtieth_item", FailingFactory::Step::Item, 30},
                    FailurePoint{"last_item", FailingFactory::Step::Item, 62},
                    FailurePoint{"first_standard_item", FailingFactory::Step::Standard, 1},
                    FailurePoint{"last_submenu", FailingFactory::Step::Submenu, 12},
                    FailurePoint{"menu", FailingFactory::Step::Assemble, 1}),
    [](const testing::TestParamInfo<FailurePoint>& point) { return point.param.name; });

// The successful counterpart of the failure cases: the same listener now has to fire, and only for
// an id that is in the table.
TEST(AppMenu, RegistersTheActionTableAndActsOnItsIdsFromAnyMenu) {
  shell::App app(std::make_shared<shell::AppCore>());
  int toggles = 0;
  app.listen("record-toggle", [&toggles](const shell::Event&) { ++toggles; });

  ASSERT_TRUE(build_app_menu(app).ok());

  MenuActions* actions = app.try_state<MenuActions>();
  ASSERT_NE(actions, nullptr);
  // The temporary returned by lock() ends with this statement, before any event is dispatched
  // below.
  EXPECT_EQ(actions->lock()->size(), 62U);
  // An item of another menu (one the page builds, say) that reuses "m6" records too.
  app.dispatch_menu_event({"m6"});
  EXPECT_EQ(toggles, 1);
  app.dispatch_menu_event({"tray-open"});
  // Ids are compared with case, so "M6" is as unknown as "tray-open". Both are ignored and the
  // count stays at 1.
  app.dispatch_menu_event({"M6"});
  EXPECT_EQ(toggles, 1);
}

}  // namespace
}  // namespace zentrope_desktop_lib::menu
