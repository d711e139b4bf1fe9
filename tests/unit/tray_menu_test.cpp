// The tray menu's model: its entries in order, and how a failing creation ends the build.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "src/tray/tray_item_id.hpp"
#include "src/tray/tray_menu.hpp"

using namespace zentrope_desktop_lib;

namespace {

// Records every creation; fails the one named by `fail_at` ("tray-open" ... "tray-quit",
// "separator" or "menu").
class RecordingFactory : public shell::MenuFactory {
 public:
  // The default empty name matches no creation, so nothing fails.
  explicit RecordingFactory(std::string fail_at = {}) : fail_at_(std::move(fail_at)) {}

  shell::Result<shell::MenuItem> create_item(std::string id, std::string text,
                                             std::optional<std::string_view> accelerator,
                                             bool enabled) override {
    // Recorded before the failure check, so a failing creation is counted too, and before `id` is
    // moved from below.
    made.push_back(id);
    if (id == fail_at_) return shell::make_error("cannot make " + id);
    // The qualified call runs the base class's own version, so a recorded item is also a real one.
    // Calling it unqualified would re-enter this override without end.
    return MenuFactory::create_item(std::move(id), std::move(text), accelerator, enabled);
  }
  shell::Result<shell::StandardMenuItem> create_standard_item(
      shell::StandardItem kind, std::optional<std::string> text) override {
    // Standard items have no id, so a fixed word is logged whatever `kind` is. The test has to
    // check the kind on the finished menu.
    made.push_back("separator");
    if (fail_at_ == "separator") return shell::make_error("cannot make the separator");
    return MenuFactory::create_standard_item(kind, std::move(text));
  }
  shell::Result<shell::ContextMenu> build_context_menu(
      std::vector<shell::MenuEntry> entries) override {
    made.push_back("menu");
    if (fail_at_ == "menu") return shell::make_error("cannot make the menu");
    return MenuFactory::build_context_menu(std::move(entries));
  }

  // Names in the order of the calls, which need not be the order of the entries in the menu.
  std::vector<std::string> made;

 private:
  std::string fail_at_;
};

}  // namespace

// Creation order and menu order are checked apart: "tray-quit" is made fourth but shown fifth,
// after the separator that is made later.
TEST(TrayMenu, FiveEntriesInOrderWithTheSeparatorBeforeQuit) {
  RecordingFactory factory;
  auto menu = build_tray_menu(factory);
  ASSERT_TRUE(menu);
  // Made in id order, the separator last.
  EXPECT_EQ(factory.made, (std::vector<std::string>{"tray-open", "tray-new", "tray-studio",
                                                    "tray-quit", "separator", "menu"}));

  const std::vector<std::pair<std::string, std::string>> expected{{"tray-open", "Open Zentrope"},
                                                                  {"tray-new", "New Project"},
                                                                  {"tray-studio", "Studio"},
                                                                  {"", ""},  // separator
                                                                  {"tray-quit", "Quit Zentrope"}};
  // Fatal on a mismatch, because the loop indexes the entries by the expected positions.
  ASSERT_EQ(menu.value().entries.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& entry = menu.value().entries[i].value;
    // An empty id marks the place where a separator must stand. The entry is a variant, so get_if
    // gives null when it holds the other kind.
    if (expected[i].first.empty()) {
      const auto* separator = std::get_if<shell::StandardMenuItem>(&entry);
      ASSERT_NE(separator, nullptr) << i;
      EXPECT_EQ(separator->kind, shell::StandardItem::Separator);
      continue;
    }
    const auto* item = std::get_if<shell::MenuItem>(&entry);
    ASSERT_NE(item, nullptr) << i;
    EXPECT_EQ(item->id, expected[i].first);
    EXPECT_EQ(item->text, expected[i].second);
    EXPECT_TRUE(item->enabled);
    EXPECT_FALSE(item->accelerator);
  }
}

// Fails each of the six creations in turn. With "tray-studio" the factory sees open, new and
// studio, so the count of 3 proves that nothing was attempted after the failure.
TEST(TrayMenu, FirstFailingCreationEndsTheBuildWithItsError) {
  const struct {
    const char* fail_at;
    const char* error;
    std::size_t made;  // creations attempted, the failing one included
  } cases[] = {
      {"tray-open", "cannot make tray-open", 1},     {"tray-new", "cannot make tray-new", 2},
      {"tray-studio", "cannot make tray-studio", 3}, {"tray-quit", "cannot make tray-quit", 4},
      {"separator", "cannot make the separator", 5}, {"menu", "cannot make the menu", 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fail_at);
    RecordingFactory factory(c.fail_at);
    auto menu = build_tray_menu(factory);
    ASSERT_FALSE(menu);
    // The factory's message must arrive unchanged, with no text added by the menu builder.
    EXPECT_EQ(menu.error().message, c.error);
    EXPECT_EQ(factory.made.size(), c.made);
  }
}

TEST(TrayItemId, IdsAreMatchedWholeAndCaseSensitively) {
  const std::pair<TrayItemId, const char*> ids[] = {{TrayItemId::Open, "tray-open"},
                                                    {TrayItemId::New, "tray-new"},
                                                    {TrayItemId::Studio, "tray-studio"},
                                                    {TrayItemId::Quit, "tray-quit"}};
  // Both directions use the same table, so an id whose text and parser disagree fails here.
  for (const auto& [id, text] : ids) {
    EXPECT_EQ(tray_item_id_text(id), text);
    EXPECT_EQ(parse_tray_item_id(text), id);
  }
  // Other case, a blank on either side, a bare prefix and the empty text must all be refused
  // rather than trimmed or completed.
  for (const char* other : {"tray-OPEN", " tray-open", "tray-open ", "tray", "", "m0"}) {
    EXPECT_FALSE(parse_tray_item_id(other)) << other;
  }
}
